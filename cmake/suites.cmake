# The libraries a test suite links: the lowest library that holds its unit,
# so that a unit calling into a layer above its own fails to link. The unit
# of tests/<unit>_test.cpp is found by its file in a library folder; the
# suites named after no file are listed here.
set(quillon_suite_memstr quillon_util)  # memory, handle, str, strlist, metric, console
set(quillon_suite_host quillon_host)
set(quillon_suite_hostface quillon_host)
set(quillon_suite_hostrun quillon_host quillon_json)  # runs the runner, reads its JSON
set(quillon_suite_hostruntime quillon_runtime quillon_host)  # the runtime against the host
set(quillon_suite_runner_mif quillon_host)  # the sixteen commands through the runner on MIF files
# End to end: the plug-in library loaded into the offline host.
set(quillon_suite_plugin_badinput quillon_host)
set(quillon_suite_plugin_commands quillon_host)
set(quillon_suite_plugin_menus quillon_host)
# Windows only: the run-time binding of ICU, the DLL's face, and the
# stand-alone connection to the offline host as the editor's class object.
set(quillon_suite_icubind quillon_util)
set(quillon_suite_iculoaded quillon_util)
set(quillon_suite_icuhostdir quillon_util)
set(quillon_suite_dllface quillon_platform)
set(quillon_suite_standalone quillon_runtime quillon_host)

# The suites that read the version resource of their own program.
set(quillon_suites_with_resource resource client notify standalone)

# Sets `out` to the libraries of the suite of `unit`.
function(quillon_suite_libraries unit out)
  set(libraries ${quillon_suite_${unit}})
  foreach(layer platform util runtime tools host)
    if(NOT libraries AND (EXISTS ${PROJECT_SOURCE_DIR}/${layer}/${unit}.h OR
                          EXISTS ${PROJECT_SOURCE_DIR}/${layer}/${unit}.cpp))
      set(libraries quillon_${layer})
    endif()
  endforeach()
  if(NOT libraries)
    message(FATAL_ERROR "No library holds the unit of the suite ${unit}_test: "
                        "name its libraries in cmake/suites.cmake")
  endif()
  # The tools' suites run the commands in process against the offline host.
  if(libraries STREQUAL "quillon_tools")
    list(APPEND libraries quillon_host)
  endif()
  if(unit IN_LIST quillon_suites_with_resource)
    list(APPEND libraries quillon_resources)
  endif()
  set(${out} ${libraries} PARENT_SCOPE)
endfunction()
