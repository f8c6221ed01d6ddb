# Writes SITE/sw.js from TEMPLATE: the list FILES (comma-separated) of the page's files and a build name made from
# their contents, so that any change to any of them makes a new worker with a cache of its own.
string(REPLACE "," ";" FILES "${FILES}")  # given comma-separated
set(digests "")
foreach(file IN LISTS FILES)
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
endforeach()
string(SHA256 build "${digests}")
string(SUBSTRING "${build}" 0 16 PLOKPLOK_BUILD)
set(PLOKPLOK_FILES "")
foreach(file IN LISTS FILES)
  if(file STREQUAL "index.html")
    string(APPEND PLOKPLOK_FILES "  \"./\",\n")  # the page, asked for by its folder
  endif()
  string(APPEND PLOKPLOK_FILES "  \"${file}\",\n")
endforeach()
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
