# Turns the keyword string table (data/keywords/keywords.txt: one keyword a line, in the order of
# the table) into compiled-in data: a C++ fragment holding one string literal a line, each
# followed by a comma, for the engine to include into an array initialiser.
#
# Run at build time: cmake -DINPUT=<keywords.txt> -DOUTPUT=<KeywordStrings.inc> -P <this file>

if(NOT DEFINED INPUT OR NOT DEFINED OUTPUT)
  message(FATAL_ERROR "GenerateKeywordTable: pass -DINPUT=<keywords.txt> -DOUTPUT=<file.inc>")
endif()

# The whole file at once, without CMake lists, so that no character of a text (";", "[", "\")
# is taken for list syntax.
file(READ "${INPUT}" text)
string(REPLACE "\r" "" text "${text}")
# One final line feed is the end of the last line, not an empty entry.
string(REGEX REPLACE "\n$" "" text "${text}")

if(text STREQUAL "")
  message(FATAL_ERROR "GenerateKeywordTable: ${INPUT} holds no keyword")
endif()
# The table is numbered without gaps: an empty line would be an empty keyword.
if(text MATCHES "^\n" OR text MATCHES "\n\n")
  message(FATAL_ERROR "GenerateKeywordTable: ${INPUT} has an empty line")
endif()
if(text MATCHES "\n$")
  message(FATAL_ERROR "GenerateKeywordTable: ${INPUT} ends with an empty line")
endif()

# Escape for a C++ string literal, then make every line one literal.
string(REPLACE "\\" "\\\\" text "${text}")
string(REPLACE "\"" "\\\"" text "${text}")
string(REPLACE "\t" "\\t" text "${text}")
string(REPLACE "\n" "\",\n\"" text "${text}")

set(fragment "// Generated from ${INPUT} by GenerateKeywordTable.cmake; do not edit.\n\"${text}\",\n")

file(WRITE "${OUTPUT}" "${fragment}")
