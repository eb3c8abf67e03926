/*
 * Checks the two holders of the sound code by counting. One struct adds to an int outside itself
 * when destroyed, so deletions can still be read once the object is gone, and a fake interface
 * counts its AddRef and Release calls. The sp tests expect one deletion, at the last release; the
 * Com_ptr tests expect a reference to be taken on assignment and none to be given back.
 */
#include "sound/dix_holders.h"

#include <gtest/gtest.h>

namespace {

struct Counted {
    explicit Counted(int* deaths)
        : deaths_(deaths)
    {
    }
    // Virtual, so that deleting a Derived through a Counted pointer is well defined.
    virtual ~Counted() { ++*deaths_; }
    int* deaths_;
};

struct Derived : Counted {
    using Counted::Counted;
};

TEST(DixSp, TheObjectIsDeletedOnceAtTheLastRelease)
{
    int deaths = 0;
    {
        Dix::sp<Counted> a;
        a.Reset(new Counted(&deaths));
        Dix::sp<Counted> b = a;
        {
            Dix::sp<Counted> c = b;
            EXPECT_EQ(a.use_count(), 3);
        }
        a.Clear();
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(b.use_count(), 1);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(DixSp, AssigningTheSameObjectChangesNoCount)
{
    int deaths = 0;
    Dix::sp<Counted> a;
    a.Reset(new Counted(&deaths));
    Dix::sp<Counted> b = a;
    // Self-assignment and assignment in both directions must leave the count at 2, for a and b.
    a = a;
    a = b;
    b = a;
    EXPECT_EQ(a.use_count(), 2);
    EXPECT_EQ(deaths, 0);
}

TEST(DixSp, AssigningAnEmptyHolderReleasesTheLastHolder)
{
    int deaths = 0;
    Dix::sp<Counted> a;
    a.Reset(new Counted(&deaths));
    a = Dix::sp<Counted>();
    EXPECT_FALSE(a);
    EXPECT_EQ(deaths, 1);
}

TEST(DixSp, ADerivedHolderConvertsAndDeletesThroughTheBase)
{
    int deaths = 0;
    {
        Dix::sp<Derived> d;
        d.Reset(new Derived(&deaths));
        Dix::sp<Counted> base = d;
        // With d emptied first, base is the last holder and deletes at the end of the block.
        d.Clear();
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
}

// Runs under the address sanitizer: a scalar delete of the array would be reported.
TEST(DixSp, ACharHolderFreesItsArray)
{
    Dix::sp<char> bytes;
    bytes.Reset(new char[64]);
    Dix::sp<char> copy = bytes;
    bytes.Clear();
    copy.get()[63] = 1;
    copy.Clear();
    EXPECT_FALSE(copy);
}

struct FakeInterface {
    int addRefs = 0;
    int releases = 0;
    void AddRef() { ++addRefs; }
    void Release() { ++releases; }
};

TEST(DixComPtr, AssignmentSharesOneCellAndTakesAReference)
{
    FakeInterface iface;
    Dix::Com_ptr<FakeInterface> a;
    a.Reset(&iface);
    EXPECT_EQ(iface.addRefs, 0);
    Dix::Com_ptr<FakeInterface> b;
    b = a;
    EXPECT_TRUE(b.SharesWith(a));
    EXPECT_EQ(iface.addRefs, 1);
    // Assigning again from a holder whose cell is already shared takes no second reference.
    b = a;
    EXPECT_EQ(iface.addRefs, 1);

    // Emptying a must not reach b, although they shared a cell.
    a.Reset(nullptr);
    EXPECT_EQ(b.get(), &iface);
    EXPECT_FALSE(a);
}

TEST(DixComPtr, NeverReleasesItsInterface)
{
    FakeInterface iface;
    {
        Dix::Com_ptr<FakeInterface> a;
        *a.GetCreatePtr() = &iface;
        Dix::Com_ptr<FakeInterface> b;
        b = a;
        a.Reset(nullptr);
    }
    EXPECT_EQ(iface.releases, 0);
    EXPECT_EQ(iface.addRefs, 1);
}

} // namespace
