# Runs the layer check over one of the trees of layers/, whose include root
# is src/. A tree with an expected.txt must fail, and each line of that file
# must be in what the check prints; a tree without one must pass.
#   cmake -DCHECK=<CheckLayers.cmake> -DTREE=<tree> -P CheckLayersTest.cmake

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${TREE} -DINCLUDE_ROOTS=src -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")

if(NOT EXISTS "${TREE}/expected.txt")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the check failed on a tree that keeps its rules")
  endif()
  return()
endif()
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree that breaks its rules")
endif()
file(STRINGS "${TREE}/expected.txt" expected_lines)
foreach(expected IN LISTS expected_lines)
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not report: ${expected}")
  endif()
endforeach()
