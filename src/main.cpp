/*
 * Program entry that hands over to WinMain and returns its result.
 */
#include "app/entry.h"

int main()
{
    return WinMain();
}
