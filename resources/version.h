/* The client's self-description: the one source of the version resource on
   both targets, and of anything else that names the version. Plain defines,
   so that the resource compiler reads it too. */
#ifndef QUILLON_VERSION_H
#define QUILLON_VERSION_H

#define QUILLON_VERSION_NUMBERS 1, 0, 0, 100
#define QUILLON_FILE_VERSION "1.0.0.100"
#define QUILLON_PRODUCT_VERSION "1.0"

#define QUILLON_CLIENT_NAME "Quillon"
#define QUILLON_CLIENT_TYPE "Standard"
#define QUILLON_CLIENT_PRODUCTS "Maker MakerSGML"
#define QUILLON_FILE_DESCRIPTION "Quillon (Frame 2019 64-bit)"
#define QUILLON_FILE_NAME "quillon.dll"

#endif
