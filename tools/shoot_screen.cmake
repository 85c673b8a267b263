# cmake -DPROGRAM=... -DSTAGE=... -DSAMPLE=... -DWORK=... -DOUT=... -P shoot_screen.cmake
# Runs PROGRAM in a fresh folder WORK holding the stage's data files and the
# sample folder's files, under a script that takes its first picture and
# closes it; the picture goes to OUT.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(STRINGS ${STAGE}/data_files.txt data_files)
foreach(f ${data_files})
  file(COPY ${STAGE}/${f} DESTINATION ${WORK})
endforeach()
file(GLOB sample ${SAMPLE}/*)
file(COPY ${sample} DESTINATION ${WORK})
file(WRITE ${WORK}/steps.txt "shot screen.png\nclose\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env MEROK_SCRIPT=steps.txt MEROK_MUTE=1 ${PROGRAM}
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE code)
if(NOT code EQUAL 0 OR NOT EXISTS ${WORK}/screen.png)
  message(FATAL_ERROR "${PROGRAM} did not take its picture (exit status ${code})")
endif()
get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
file(COPY_FILE ${WORK}/screen.png ${OUT})
file(REMOVE_RECURSE ${WORK})
