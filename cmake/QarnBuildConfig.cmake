# qarn_build_config(<template> <output>): writes the header of values fixed at
# build time (the QARN_FTP_* cache variables). Every byte of each value goes
# into the C++ string literal as a "\xNN" escape, so quotes, backslashes, "#"
# or line breaks in a password neither break the build nor change the value.
function(qarn_cxx_literal_bytes out value)
  string(HEX "${value}" hex)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  set(${out} "${escaped}" PARENT_SCOPE)
endfunction()

function(qarn_build_config template output)
  qarn_cxx_literal_bytes(QARN_FTP_ADDRESS_LITERAL "${QARN_FTP_ADDRESS}")
  qarn_cxx_literal_bytes(QARN_FTP_USER_LITERAL "${QARN_FTP_USER}")
  qarn_cxx_literal_bytes(QARN_FTP_PASSWORD_LITERAL "${QARN_FTP_PASSWORD}")
  configure_file(${template} ${output} @ONLY)
endfunction()
