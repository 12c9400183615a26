# The layer table of layers.txt: BL_LAYERS, the folders bottom up, and for
# each BL_LAYER_USES_<folder>, the layers it builds on directly ("*" for
# anything). A layer may build only on layers above it in the table, so
# that the dependencies point one way.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/layers.txt)
file(STRINGS ${PROJECT_SOURCE_DIR}/layers.txt bl_layer_lines REGEX "^[^#]")
set(BL_LAYERS "")
foreach(line IN LISTS bl_layer_lines)
  string(REGEX MATCHALL "[^ \t]+" words "${line}")
  list(POP_FRONT words layer)
  foreach(used IN LISTS words)
    if(NOT used STREQUAL "*" AND NOT used IN_LIST BL_LAYERS)
      message(FATAL_ERROR "layers.txt: ${layer} builds on ${used}, which is not a layer below it")
    endif()
  endforeach()
  list(APPEND BL_LAYERS ${layer})
  set(BL_LAYER_USES_${layer} ${words})
endforeach()

# bl_layer_libraries(layer OUT): the libraries of the layers that layer
# builds on directly (bl_<folder>), for target_link_libraries.
function(bl_layer_libraries layer out)
  set(libraries "")
  foreach(used IN LISTS BL_LAYER_USES_${layer})
    list(APPEND libraries bl_${used})
  endforeach()
  set(${out} ${libraries} PARENT_SCOPE)
endfunction()

# bl_layer_folders(OUT): the layers that build into the program, bottom up
# (the tests, benchmarks and fuzzing, which build on anything, are added
# when they are asked for).
function(bl_layer_folders out)
  set(folders "")
  foreach(layer IN LISTS BL_LAYERS)
    if(NOT BL_LAYER_USES_${layer} STREQUAL "*")
      list(APPEND folders ${layer})
    endif()
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()
