# Use ccache when it is installed. The base directory makes the paths in the
# compiler command lines relative, so a clean clone in another folder (CI)
# hits the cache filled by a developer's tree.
find_program(TARVINE_CCACHE ccache)
if(TARVINE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=true
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${TARVINE_CCACHE})
endif()
