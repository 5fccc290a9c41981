# Compile un fichier avec les options du projet et vérifie l'issue : sans ATTENDU, la
# compilation doit réussir ; avec, elle doit échouer et son diagnostic contenir ATTENDU
# (le message du formateur, pas n'importe quelle erreur : une inclusion manquante ne
# le donnerait pas).
separate_arguments(options UNIX_COMMAND "${OPTIONS}")
execute_process(
  COMMAND ${COMPILATEUR} ${options} -std=c++20 -fsyntax-only -I ${INCLUDE} ${SOURCE}
  RESULT_VARIABLE resultat OUTPUT_VARIABLE sortie ERROR_VARIABLE diagnostic)
if(ATTENDU STREQUAL "")
  if(NOT resultat EQUAL 0)
    message(FATAL_ERROR "${SOURCE} devait se construire :\n${diagnostic}")
  endif()
elseif(resultat EQUAL 0)
  message(FATAL_ERROR "${SOURCE} s'est construit : le formateur a laissé passer la faute")
else()
  string(FIND "${diagnostic}" "${ATTENDU}" trouve)
  if(trouve EQUAL -1)
    message(FATAL_ERROR "${SOURCE} a échoué sans le diagnostic « ${ATTENDU} » :\n${diagnostic}")
  endif()
endif()
