#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Debian's offscreen platform plug-in and fontconfig (loaded by the first widget) leak a little
// once at start-up; nothing else is suppressed.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:QGuiApplicationPrivate::createPlatformIntegration\n"
           "leak:libfontconfig.so\n";
}
#endif
#endif
