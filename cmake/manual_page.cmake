# Makes one program's manual page with help2man, its NAME line from the first
# line of its --help ("Draws ..."), and compresses it.
#   cmake -DPROGRAM=... -DNAME=... -DPAGE=....1.gz -DHELP2MAN=... -DGZIP=...
#         -DVERSION=... -DINCLUDE=... -P manual_page.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NAME} --help failed (${status})")
endif()
string(REGEX MATCH "\n([^\n]*)" summary "${help}")
string(STRIP "${CMAKE_MATCH_1}" summary)
string(REGEX REPLACE "\\.$" "" summary "${summary}")
string(SUBSTRING "${summary}" 0 1 first)
string(TOLOWER "${first}" first)
string(SUBSTRING "${summary}" 1 -1 rest)
get_filename_component(dir ${PAGE} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
string(REGEX REPLACE "\\.gz$" "" page ${PAGE})
# The NAME line goes in through an include file: help2man reads those, like
# the --help text, as UTF-8 (--name it would take as bytes).
file(READ ${INCLUDE} see_also)
file(WRITE ${page}.h2m "[NAME]\n${NAME} \\- ${first}${rest}\n\n${see_also}")
execute_process(
  COMMAND ${HELP2MAN} --locale=C.UTF-8 --no-info --section=1 --source=fractal-suite\ ${VERSION}
          "--manual=Fractal suite" --include=${page}.h2m --output=${page}.tmp ${PROGRAM}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${NAME} (${status})")
endif()
# The prompts are Japanese: say so to man's preprocessor.
file(READ ${page}.tmp text)
file(WRITE ${page}.tmp ".\\\" -*- coding: UTF-8 -*-\n${text}")
execute_process(COMMAND ${GZIP} -9nf ${page}.tmp RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on the manual page of ${NAME}")
endif()
file(RENAME ${page}.tmp.gz ${PAGE})
file(REMOVE ${page}.h2m)
