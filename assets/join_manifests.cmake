# Writes OUT: the manifests of the list PARTS one after the other.
set(text "")
foreach(part IN LISTS PARTS)
  file(READ ${part} content)
  string(APPEND text "${content}\n")
endforeach()
file(WRITE ${OUT} "${text}")
