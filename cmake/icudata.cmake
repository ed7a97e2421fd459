# Stand-in ICU converter data for the editor's own converters, made at build
# time in native builds: ucmgen writes the mapping files, makeconv compiles
# them into <build>/icu_data/<ICU data package>/<converter>.cnv, where ICU
# finds them once its data directory is <build>/icu_data.
find_program(MAKECONV makeconv REQUIRED)

# The package name as ICU's headers form it: "icudt", the short version and
# the data type letter (ASCII family, by byte order). ucmgen checks it against
# U_ICUDATA_NAME.
file(STRINGS ${ICU_INCLUDE_DIR}/unicode/uvernum.h version_line
     REGEX "^#define U_ICU_VERSION_SHORT \"[0-9]+\"")
string(REGEX REPLACE ".*\"([0-9]+)\".*" "\\1" icu_version_short "${version_line}")
if(CMAKE_CXX_BYTE_ORDER STREQUAL "BIG_ENDIAN")
  set(icu_type_letter b)
else()
  set(icu_type_letter l)
endif()
set(ICU_DATA_PACKAGE icudt${icu_version_short}${icu_type_letter})

set(QUILLON_ICU_DATA_DIR ${CMAKE_BINARY_DIR}/icu_data)
set(package_dir ${QUILLON_ICU_DATA_DIR}/${ICU_DATA_PACKAGE})
set(ucm_dir ${CMAKE_BINARY_DIR}/ucm)

add_executable(ucmgen ${PROJECT_SOURCE_DIR}/cmake/ucmgen.cpp)
target_link_libraries(ucmgen PRIVATE quillon_util ICU::uc)
quillon_warnings(ucmgen)

set(converters zidoz-fm-roman-windows zidoz-fm-shift-jis zidoz-fm-ksc-5601 zidoz-fm-big5
    zidoz-fm-gb2312)
set(cnv_files)
foreach(converter ${converters})
  add_custom_command(OUTPUT ${ucm_dir}/${converter}.ucm
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ucm_dir}
    COMMAND ucmgen ${ICU_DATA_PACKAGE} ${converter} ${ucm_dir}/${converter}.ucm
    DEPENDS ucmgen
    COMMENT "Mapping file of ${converter}")
  add_custom_command(OUTPUT ${package_dir}/${converter}.cnv
    COMMAND ${CMAKE_COMMAND} -E make_directory ${package_dir}
    COMMAND ${MAKECONV} -q -d ${package_dir} ${ucm_dir}/${converter}.ucm
    DEPENDS ${ucm_dir}/${converter}.ucm
    COMMENT "Converter ${converter}")
  list(APPEND cnv_files ${package_dir}/${converter}.cnv)
endforeach()
add_custom_target(quillon_icu_data ALL DEPENDS ${cnv_files})
