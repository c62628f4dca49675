// The windows of this folder; see CMakeLists.txt.
