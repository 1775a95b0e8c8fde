# Runs at install time: writes the desktop entry with the installed program's path and installs it.
# KVW_DESKTOP_TEMPLATE and KVW_DESKTOP_STAGED are set by the install rules before this script.
set(program "${CMAKE_INSTALL_PREFIX}/bin/kelvanorix")

# A desktop entry is a text of escaped strings; in Exec an argument with reserved characters is
# double-quoted with ", `, $ and \ escaped, and every backslash is escaped once more for the string.
string(REPLACE "\\" "\\\\" tryexec "${program}")
set(exec "${program}")
if(exec MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
  string(REPLACE "\\" "\\\\" exec "${exec}")
endif()
set(KVW_DESKTOP_EXEC "${exec}")
set(KVW_DESKTOP_TRYEXEC "${tryexec}")
configure_file("${KVW_DESKTOP_TEMPLATE}" "${KVW_DESKTOP_STAGED}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "${KVW_DESKTOP_STAGED}")
