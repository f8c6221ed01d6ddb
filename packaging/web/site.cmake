# Finishes SITE after the program is linked into LINK. Every file a build of the game is made of
# (the start-up script, the game's script and its wasm, the stylesheet, the font) goes into SITE
# named by its contents, name.<digest>.ext, as bundlers name theirs: a host or cache that lacks a
# build's file answers 404 for it, never another build's bytes under its name. Then writes
# SITE/index.html and SITE/page.css, which name them, and SITE/sw.js, which lists them with the
# SHA-256 of each, so that any change to any of them makes a new worker.
#   LINK: the linker's plokplok.js and plokplok.wasm; PAGE: the configured page template (title
#   filled in); STYLE, FONT_RULE: the stylesheet and the font's rule (page.css); FONT: the font;
#   START: the start-up scripts, comma-separated, joined in order; TEMPLATE: the service worker's
#   template; FILES: the site's other files, comma-separated, kept by the worker when they come.
cmake_minimum_required(VERSION 3.20)  # "@VAR@" in a quoted argument is text, not a variable
string(REPLACE "," ";" START "${START}")
string(REPLACE "," ";" FILES "${FILES}")

# Whatever else is there goes (another build's files): the folder holds exactly one build.
file(GLOB published RELATIVE ${SITE} ${SITE}/*)
foreach(name IN LISTS published)
  if(NOT name IN_LIST FILES)
    file(REMOVE ${SITE}/${name})
  endif()
endforeach()

set(PLOKPLOK_FILES "")
# Copies the file from to SITE/stem.<digest>.ext and sets out to that name.
function(publish out stem ext from)
  file(SHA256 ${from} digest)
  string(SUBSTRING "${digest}" 0 16 short)
  set(name ${stem}.${short}.${ext})
  configure_file(${from} ${SITE}/${name} COPYONLY)
  set(${out} ${name} PARENT_SCOPE)
  set(PLOKPLOK_FILES "${PLOKPLOK_FILES}  [\"${name}\", \"${digest}\"],\n" PARENT_SCOPE)
endfunction()

# Comments are for the readers of the sources here, not for every visit's download: lines that
# are comments alone go from the scripts served.
function(without_comment_lines out text)
  string(REGEX REPLACE "(^|\n)[ \t]*//[^\n]*" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

publish(PLOKPLOK_WASM plokplok wasm ${LINK}/plokplok.wasm)
# The game's script asks for its own wasm by name.
file(READ ${LINK}/plokplok.js script)
string(REGEX MATCHALL "@PLOKPLOK_WASM@" slots "${script}")
list(LENGTH slots slots)
if(NOT slots EQUAL 1)
  message(FATAL_ERROR "plokplok.js names its wasm ${slots} times, not once")
endif()
string(REPLACE "@PLOKPLOK_WASM@" "${PLOKPLOK_WASM}" script "${script}")
file(WRITE ${LINK}/plokplok.named.js "${script}")
publish(PLOKPLOK_SCRIPT plokplok js ${LINK}/plokplok.named.js)
set(start "")
foreach(part IN LISTS START)
  file(READ ${part} text)
  string(APPEND start "${text}\n")
endforeach()
without_comment_lines(start "${start}")
file(WRITE ${LINK}/start.js "${start}")
publish(PLOKPLOK_START start js ${LINK}/start.js)
publish(PLOKPLOK_STYLE plokplok css ${STYLE})
publish(PLOKPLOK_FONT plokgothic woff2 ${FONT})
configure_file(${FONT_RULE} ${SITE}/page.css @ONLY)
configure_file(${PAGE} ${SITE}/index.html @ONLY)

# The worker's cache is named after the build it keeps: its page and its files.
file(SHA256 ${SITE}/index.html page_digest)
string(SHA256 build "${PLOKPLOK_FILES}${page_digest}")
string(SUBSTRING "${build}" 0 16 PLOKPLOK_BUILD)
set(PLOKPLOK_OTHER_FILES "")
foreach(file IN LISTS FILES)
  string(APPEND PLOKPLOK_OTHER_FILES "  \"${file}\",\n")
endforeach()
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
file(READ ${SITE}/sw.js worker)
without_comment_lines(worker "${worker}")
file(WRITE ${SITE}/sw.js "${worker}")
