# The resources every Windows program of the project carries: the icon, a version
# resource with the project's one version, and a manifest with the supported
# systems and no elevation; a program with a window (WINDOW) also asks for the
# current common controls and says it is aware of the screen's scale.
#   tavelloq_windows_resources(TARGET DESCRIPTION "text" [WINDOW])
# Needs the RC language (enabled by the top-level CMakeLists.txt for Windows).
set(TAVELLOQ_WINDOWS_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR}/windows)
set(TAVELLOQ_WINDOWS_ICON ${PROJECT_SOURCE_DIR}/dist/icons/tavelloq.ico)

function(tavelloq_windows_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "WINDOW" "DESCRIPTION" "")
  set(TAVELLOQ_RC_NAME ${target})
  set(TAVELLOQ_RC_DESCRIPTION "${arg_DESCRIPTION}")
  set(TAVELLOQ_RC_ICON ${TAVELLOQ_WINDOWS_ICON})
  set(TAVELLOQ_RC_WINDOW_PARTS "")
  if(arg_WINDOW)
    file(READ ${TAVELLOQ_WINDOWS_RESOURCES_DIR}/window.manifest-part TAVELLOQ_RC_WINDOW_PARTS)
  endif()
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated/resources)
  set(TAVELLOQ_RC_MANIFEST ${generated}/${target}.manifest)
  configure_file(${TAVELLOQ_WINDOWS_RESOURCES_DIR}/program.manifest.in ${TAVELLOQ_RC_MANIFEST} @ONLY)
  configure_file(${TAVELLOQ_WINDOWS_RESOURCES_DIR}/program.rc.in ${generated}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${generated}/${target}.rc)
  # The resource compiler reads the icon and the manifest, which CMake does not see.
  set_source_files_properties(${generated}/${target}.rc PROPERTIES
                              OBJECT_DEPENDS "${TAVELLOQ_RC_ICON};${TAVELLOQ_RC_MANIFEST}")
endfunction()
