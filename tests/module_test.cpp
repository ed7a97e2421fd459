/*
 * Checks the Win32 module calls provided by the platform layer. A system DLL name resolves to the
 * platform's own exports, and a shared library name gives working function pointers and an
 * absolute file name. A null module means the program itself, whose file name must equal the
 * resolved /proc/self/exe. Short buffers get a cut name, and a pointer that is not a module handle
 * is refused by each call.
 */
#include "platform/module.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>

#include "platform/win32.h"

namespace {

TEST(Module, SystemLibrariesAreServedByThePlatformLayer) {
  // The exact name, an upper-case spelling and the name without its extension must each load; each
  // pass frees its handle, so the loads and frees balance.
  for (const char *name : {"ole32.dll", "OLE32.DLL", "ole32"}) {
    HMODULE ole32 = LoadLibraryA(name);
    ASSERT_NE(ole32, nullptr) << name;
    // Looking the module up by the same spelling returns the handle the load gave, so case and a
    // missing .dll suffix do not change the answer.
    EXPECT_EQ(GetModuleHandleA(name), ole32);
    // The exported address is the platform's own function; both sides are compared as void *
    // because the two pointer types differ.
    EXPECT_EQ(reinterpret_cast<void *>(GetProcAddress(ole32, "CoCreateInstanceEx")),
              reinterpret_cast<void *>(&CoCreateInstanceEx));
    EXPECT_EQ(GetProcAddress(ole32, "coCreateInstanceEx"), nullptr);  // names are exact
    EXPECT_EQ(GetProcAddress(ole32, "NoSuchFunction"), nullptr);
    EXPECT_TRUE(FreeLibrary(ole32));
  }
}

TEST(Module, SharedLibrariesOverDlopen) {
  HMODULE libm = LoadLibraryA("libm.so.6");
  ASSERT_NE(libm, nullptr);
  typedef double CosFn(double);
  // Going through void (*)(void), the generic function-pointer type, avoids GCC's
  // cast-function-type warning when turning the looked-up address into a double(double) pointer.
  CosFn *cosine = reinterpret_cast<CosFn *>(reinterpret_cast<void (*)(void)>(GetProcAddress(libm, "cos")));
  ASSERT_NE(cosine, nullptr);
  // cos(0.0) is exactly 1.0, so exact equality is expected.
  EXPECT_EQ(cosine(0.0), 1.0);
  char path[PATH_MAX];
  DWORD length = GetModuleFileNameA(libm, path, sizeof path);
  EXPECT_GT(length, 0u);
  EXPECT_EQ(path[0], '/');
  EXPECT_NE(strstr(path, "libm"), nullptr);
  EXPECT_TRUE(FreeLibrary(libm));
  // A library that cannot be found and a null name both give a null handle.
  EXPECT_EQ(LoadLibraryA("no-such-library.so"), nullptr);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
}

TEST(Module, TheProgramsFileName) {
  char expected[PATH_MAX];
  // realpath resolves the /proc/self/exe link to the canonical path; the returned length is
  // compared with it because GetModuleFileNameA counts the characters without the terminator.
  ASSERT_NE(realpath("/proc/self/exe", expected), nullptr);
  char path[PATH_MAX];
  EXPECT_EQ(GetModuleFileNameA(nullptr, path, sizeof path), strlen(expected));
  EXPECT_STREQ(path, expected);
  // Naming the program's handle explicitly must give the same file name as passing null.
  HMODULE program = GetModuleHandleA(nullptr);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(GetModuleFileNameA(program, path, sizeof path), strlen(expected));
  EXPECT_STREQ(path, expected);
}

TEST(Module, ATooSmallBufferGetsTheCutName) {
  char path[8];
  memset(path, 'x', sizeof path);
  // With a size of 5, four characters and a terminator are written, and the call returns the size,
  // 5, to signal the cut; path[5] keeping its 'x' shows nothing past the given size was touched.
  EXPECT_EQ(GetModuleFileNameA(nullptr, path, 5), 5u);
  EXPECT_EQ(strlen(path), 4u);
  EXPECT_EQ(path[5], 'x');
  // A size of zero writes nothing and returns 0.
  EXPECT_EQ(GetModuleFileNameA(nullptr, path, 0), 0u);
}

TEST(Module, WhatIsNoModuleIsRefused) {
  int notAModule = 0;
  // The address of a local int is readable memory but not a module, so each call below must detect
  // that and fail.
  HMODULE bogus = reinterpret_cast<HMODULE>(&notAModule);
  char path[64];
  EXPECT_EQ(GetModuleFileNameA(bogus, path, sizeof path), 0u);
  EXPECT_EQ(GetProcAddress(bogus, "cos"), nullptr);
  EXPECT_FALSE(FreeLibrary(bogus));
  EXPECT_EQ(GetModuleHandleA("not-loaded.so"), nullptr);
}

}  // namespace
