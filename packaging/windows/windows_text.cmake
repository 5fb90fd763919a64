# Writes a text file with Windows' line ends (CRLF), for Notepad and its
# kin: cmake -DINPUT=<file> -DOUTPUT=<file> -P windows_text.cmake.
# Line ends already CRLF stay so.
file(READ "${INPUT}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
