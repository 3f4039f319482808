# wobbet_static_setup(<target>)
# Links the runtime's ordered static set-up (and the exit-time handlers it
# registers) into a program that has a main of its own. Programs linked with
# the runtime's main get it through main itself.
function(wobbet_static_setup target)
  target_link_options(${target} PRIVATE "LINKER:--undefined=runtimeStaticSetupLinked")
endfunction()

# wobbet_console_program(<target>)
# The console program is delivered as one file. Debian's armel SDL reaches the
# sound device through ALSA and PulseAudio, of which there are shared
# libraries only, so the C library and those stay shared; the C++ and
# compiler support libraries are linked in.
function(wobbet_console_program target)
  if(WOBBET_PLATFORM STREQUAL "console")
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
