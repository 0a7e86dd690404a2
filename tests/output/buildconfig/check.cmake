# cmake -DQARN_ROOT=<source> -DWORK=<folder> -P check.cmake
# Builds the header with awkward account values (quotes, backslashes, "#", ";",
# "$", "@", blanks, a line break, Chinese) and checks that the compiled program
# holds exactly those bytes.
set(address [=[127.0.0.1:2121]=])
set(user [=[u"s\er #1]=])
set(password "#\"\\580;kqt$@ \\n\n密码")

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
string(REPLACE "\\" "\\\\" cache_address "${address}")
string(REPLACE "\"" "\\\"" cache_address "${cache_address}")
foreach(name user password)
  string(REPLACE "\\" "\\\\" cache_${name} "${${name}}")
  string(REPLACE "\"" "\\\"" cache_${name} "${cache_${name}}")
  string(REPLACE "\n" "\\n" cache_${name} "${cache_${name}}")
  string(REPLACE "$" "\\$" cache_${name} "${cache_${name}}")
endforeach()
file(WRITE "${WORK}/init.cmake"
  "set(QARN_FTP_ADDRESS \"${cache_address}\" CACHE STRING \"\")\n"
  "set(QARN_FTP_USER \"${cache_user}\" CACHE STRING \"\")\n"
  "set(QARN_FTP_PASSWORD \"${cache_password}\" CACHE STRING \"\")\n")

execute_process(COMMAND ${CMAKE_COMMAND} -C "${WORK}/init.cmake" -DQARN_ROOT=${QARN_ROOT}
                        -S "${CMAKE_CURRENT_LIST_DIR}" -B "${WORK}/build" -G Ninja
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configure failed: ${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK}/build" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the generated header does not compile: ${out}")
endif()
execute_process(COMMAND "${WORK}/build/print_config" RESULT_VARIABLE rc OUTPUT_VARIABLE printed)
string(HEX "${address}" a)
string(HEX "${user}" u)
string(HEX "${password}" p)
if(NOT printed STREQUAL "${a}\n${u}\n${p}\n")
  message(FATAL_ERROR "values changed on the way:\n${printed}expected:\n${a}\n${u}\n${p}\n")
endif()
message(STATUS "build-time values kept byte for byte")
