# Runs content-check on a folder and checks its exit code, that each expected line appears and
# that no forbidden text does.
#   cmake -DCHECKER=<exe> -DCONTENT=<dir> -DEXPECT_EXIT=<n> [-DEXPECT_LINES=<a;b;...>]
#         [-DFORBID_LINES=<a;b;...>] -P RunCheck.cmake
execute_process(COMMAND ${CHECKER} ${CONTENT}
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE exit_code)
if(NOT exit_code EQUAL EXPECT_EXIT)
  message(FATAL_ERROR "content-check exited ${exit_code}, expected ${EXPECT_EXIT}:\n${output}${errors}")
endif()
foreach(line IN LISTS EXPECT_LINES)
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "content-check did not report\n  ${line}\nIt printed:\n${output}")
  endif()
endforeach()
foreach(line IN LISTS FORBID_LINES)
  string(FIND "${output}" "${line}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "content-check should not have reported\n  ${line}\nIt printed:\n${output}")
  endif()
endforeach()
