#pragma once
// <windows.h> for the Windows branches. It names many functions by macros that choose the
// ANSI or the wide version (GetModuleFileName, DeleteFile, GetObject ...); where such a name
// is also one of ours, the macro is taken back, so that ours is meant and the Win32 call is
// written out in full (GetModuleFileNameW).
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#undef DeleteFile
#undef GetModuleFileName
#undef GetObject
#endif
