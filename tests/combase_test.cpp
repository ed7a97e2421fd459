// The reference-counting COM base and its one-interface extension.
#include "util/combase.h"

#include <gtest/gtest.h>

#include "util/memory.h"

namespace {

// Counts its destructions; its destructor takes and drops references the way
// a real object's clean-up may.
class Counted : public ComUltraliteC {
 public:
  // Keeps a pointer to the caller's counter, which the destructor increments, so a test can see
  // how many times destruction ran.
  explicit Counted(int *destroyed) : destroyed(destroyed) {}
  // Exposes the base's reference count so tests can check it directly.
  int32_t Count() const { return referenceCount; }
  // Returned by MayDestroy. A test sets it to 0 to see whether Release at a count of zero leaves
  // the object alive.
  int mayDestroy = 1;

 protected:
  // Raises the count from zero and drops it back, as clean-up code may. ReleaseDestroysExactlyOnce
  // checks that this does not start a second destruction.
  ~Counted() override {
    AddRef();
    AddRef();
    Release();
    Release();
    ++*destroyed;
  }
  int MayDestroy(void) override { return mayDestroy; }

 private:
  int *destroyed;
};

const IID IID_ITest = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

struct ITest : IUnknown {
  virtual int STDMETHODCALLTYPE Answer(void) = 0;
};

// Adds ITest through ImplementComC. Its FindInterface answers IID_ITest and hands every other iid
// to the base.
class Tested : public ImplementComC<ITest> {
 public:
  void *FindInterface(REFIID iid) override {
    if (!IsEqualGUID(iid, IID_ITest)) return ComUltraliteC::FindInterface(iid);
    // The pointer handed out carries a reference. After QueryInterface the count is 2, so the
    // test's AddRef through ITest returns 3.
    AddRef();
    return static_cast<ITest *>(this);
  }
  int STDMETHODCALLTYPE Answer(void) override { return 42; }
};

TEST(ComBase, ReleaseDestroysExactlyOnce) {
  int destroyed = 0;
  Counted *object = new Counted(&destroyed);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->Count(), 1);
  // A new object starts with a count of 1.
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(object->Release(), 0u);  // the destructor's own references do not end it again
  EXPECT_EQ(destroyed, 1);
}

TEST(ComBase, AnObjectThatMayNotBeDestroyedStays) {
  int destroyed = 0;
  Counted *object = new Counted(&destroyed);
  object->mayDestroy = 0;
  // The count reaches 0, but MayDestroy returns 0, so the object survives. DeleteThis(1) then both
  // destroys it and frees it.
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(object->Count(), 0);
  object->DeleteThis(1);
  EXPECT_EQ(destroyed, 1);
}

TEST(ComBase, DeleteThisWithoutTheFreeBitOnlyDestroys) {
  int destroyed = 0;
  Counted *object = new Counted(&destroyed);
  // With argument 0 only the destructor runs. The memory is then freed separately with the class's
  // own operator delete.
  object->DeleteThis(0);
  EXPECT_EQ(destroyed, 1);
  ComUltraliteC::operator delete(object);
}

TEST(ComBase, QueryInterface) {
  int destroyed = 0;
  Counted *object = new Counted(&destroyed);
  void *found = nullptr;
  EXPECT_EQ(object->QueryInterface(IID_IUnknown, &found), S_OK);
  EXPECT_EQ(found, static_cast<IUnknown *>(object));
  EXPECT_EQ(object->Count(), 2);
  // Made non-null so the test can show that a failing QueryInterface clears the out pointer.
  found = object;
  EXPECT_EQ(object->QueryInterface(IID_ITest, &found), E_NOINTERFACE);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  object->Release();
  object->Release();
  EXPECT_EQ(destroyed, 1);
}

TEST(ComBase, TheAddedInterfaceForwardsToTheObject) {
  Tested *object = new Tested;
  ITest *test = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_ITest, reinterpret_cast<void **>(&test)), S_OK);
  // The ITest pointer is a different address from the object's, because it points at a second
  // table pointer inside the same object.
  EXPECT_NE(static_cast<void *>(test), static_cast<void *>(object));  // a second table pointer
  EXPECT_EQ(test->Answer(), 42);
  EXPECT_EQ(test->AddRef(), 3u);
  void *unknown = nullptr;
  // Through ITest, the IUnknown returned is the ComUltraliteC base, so both interfaces share one
  // identity and one count. The count goes from 3 to 4, which the three Releases that follow bring
  // down to 1.
  EXPECT_EQ(test->QueryInterface(IID_IUnknown, &unknown), S_OK);
  EXPECT_EQ(unknown, static_cast<IUnknown *>(static_cast<ComUltraliteC *>(object)));
  EXPECT_EQ(test->Release(), 3u);
  EXPECT_EQ(test->Release(), 2u);
  EXPECT_EQ(test->Release(), 1u);
  EXPECT_EQ(object->Release(), 0u);
}

// The binary convention: the object's first word points at the table, the
// count follows it, and slot N is a plain function of the interface pointer.
TEST(ComBase, BinaryLayout) {
  Tested *object = new Tested;
  IUnknown *unknown = static_cast<ComUltraliteC *>(object);
  typedef ULONG (*CountFn)(IUnknown *);
  // Reads the object's first word as its function table. In IUnknown order, slot 1 is AddRef and
  // slot 2 is Release.
  CountFn *table = *reinterpret_cast<CountFn **>(unknown);
  EXPECT_EQ(table[1](unknown), 2u);  // AddRef
  // The 32-bit count sits right after the table pointer and reads 2 after the AddRef above.
  EXPECT_EQ(*reinterpret_cast<int32_t *>(reinterpret_cast<char *>(unknown) + sizeof(void *)), 2);
  ITest *test = object;
  EXPECT_EQ(reinterpret_cast<char *>(test) - reinterpret_cast<char *>(unknown),
            (ptrdiff_t)(2 * sizeof(void *)));  // after the table pointer and the count
  typedef int (*AnswerFn)(ITest *);
  // ITest's own method comes after IUnknown's three slots, at index 3.
  EXPECT_EQ((*reinterpret_cast<AnswerFn **>(test))[3](test), 42);
  EXPECT_EQ(table[2](unknown), 1u);  // Release
  object->Release();
}

TEST(ComBase, CreationFailsSoftlyWithoutMemory) {
  // With allocation failing at once, new yields null instead of throwing. MemFailAfter(-1) is
  // called before the check.
  MemFailAfter(0);
  Tested *object = new Tested;
  MemFailAfter(-1);
  EXPECT_EQ(object, nullptr);
}

}  // namespace
