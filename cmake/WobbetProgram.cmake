# wobbet_static_setup(<target>)
# Links the runtime's ordered static set-up (and the exit-time handlers it
# registers) into a program that has a main of its own. Programs linked with
# the runtime's main get it through main itself.
function(wobbet_static_setup target)
  target_link_options(${target} PRIVATE "LINKER:--undefined=runtimeStaticSetupLinked")
endfunction()
