// A library without F_ApiClientInit, which the host must refuse to start.
extern "C" int QuillonTestNothing(void) { return 0; }
