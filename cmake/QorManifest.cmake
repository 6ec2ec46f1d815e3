# qor_add_engine_manifest(target): the engine's application manifest (common controls 6, system
# DPI awareness) as the target's resource 1 of type RT_MANIFEST. The engine carries it, and so do
# the test programs that show its wizard dialogs, so that they get the same controls.
function(qor_add_engine_manifest target)
  set(manifest "${PROJECT_SOURCE_DIR}/engine/session/qorstub.manifest")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_manifest.rc")
  file(CONFIGURE OUTPUT "${rc}" CONTENT "1 24 \"${manifest}\"\n")
  target_sources(${target} PRIVATE "${rc}")
  set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${manifest}")
endfunction()
