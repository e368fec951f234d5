# Concatenates the shader sources named in PARTS (a ;-list) into OUT.
set(text "")
foreach(part IN LISTS PARTS)
  file(READ "${part}" chunk)
  string(APPEND text "${chunk}\n")
endforeach()
file(WRITE "${OUT}" "${text}")
