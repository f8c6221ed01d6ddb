# Finishes SITE after the program is linked. The build id is a digest of the files a build of the
# game is made of (the program, its wasm, the font, the page's templates); the page asks for each
# of them with "?v=<build id>" in its URL, so no cache, the browser's or the service worker's, can
# ever hand the page one build's script with another build's wasm. Then writes SITE/index.html,
# SITE/page.css and SITE/sw.js, whose cache is named after the contents of every file it keeps,
# so that any change to any of them makes a new worker.
#   SITE: the site folder; PAGE: the configured page template (title filled in); CSS, TEMPLATE:
#   the stylesheet and service worker templates; BUILD_FILES, FILES: comma-separated names in SITE.
cmake_policy(SET CMP0057 NEW)  # IN_LIST
foreach(list BUILD_FILES FILES)
  string(REPLACE "," ";" ${list} "${${list}}")
endforeach()
set(digests "")
foreach(file IN LISTS BUILD_FILES)
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
endforeach()
foreach(template IN ITEMS ${PAGE} ${CSS})
  file(SHA256 ${template} digest)
  get_filename_component(name ${template} NAME)  # not its folder: the same tree builds the same site anywhere
  string(APPEND digests "${name} ${digest}\n")
endforeach()
string(SHA256 build "${digests}")
string(SUBSTRING "${build}" 0 16 PLOKPLOK_BUILD)
configure_file(${PAGE} ${SITE}/index.html @ONLY)
configure_file(${CSS} ${SITE}/page.css @ONLY)

set(digests "")
set(PLOKPLOK_FILES "")
foreach(file IN LISTS FILES)
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
  if(file IN_LIST BUILD_FILES OR file STREQUAL "page.css")
    string(APPEND PLOKPLOK_FILES "  \"${file}?v=${PLOKPLOK_BUILD}\",\n")
  else()
    string(APPEND PLOKPLOK_FILES "  \"${file}\",\n")
  endif()
endforeach()
file(SHA256 ${TEMPLATE} digest)
string(APPEND digests "sw.js ${digest}\n")
string(SHA256 contents "${digests}")
string(SUBSTRING "${contents}" 0 16 PLOKPLOK_CONTENTS)
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
# The worker's comments are for its readers here, not for every visit's download: its lines that
# are comments alone go from the file served.
file(READ ${SITE}/sw.js worker)
string(REGEX REPLACE "(^|\n)[ \t]*//[^\n]*" "" worker "${worker}")
file(WRITE ${SITE}/sw.js "${worker}")
