// A library whose F_ApiClientInit refuses the connection.
extern "C" int F_ApiClientInit(void *, void *, void *, void *) { return -1; }
