/*
 * Writes one make rule with each prerequisite on its own continued line, escaping every path on
 * the way.
 */
#include "depfile.h"

#include <cstdio>
#include <fstream>

namespace pack {

namespace {

std::string EscapeForMake(const std::string& path)
{
    std::string out;
    for (const char c : path) {
        if (c == ' ' || c == '#' || c == '\\')
            out += '\\';
        else if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

} // namespace

bool WriteDepfile(
    const std::string& path, const std::string& target, const std::vector<std::string>& prerequisites)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << EscapeForMake(target) << ':';
    for (const std::string& prerequisite : prerequisites)
        out << " \\\n  " << EscapeForMake(prerequisite);
    out << '\n';
    // Flushes so that the test below also sees errors from buffered output.
    out.flush();
    if (!out) {
        std::fprintf(stderr, "pack: cannot write depfile %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace pack
