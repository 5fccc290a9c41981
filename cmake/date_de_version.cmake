# La date de la version : celle du dernier commit dans un dépôt git, sinon celle de la
# dernière entrée de CHANGELOG.md. Elle date le manuel et fixe SOURCE_DATE_EPOCH du paquet,
# si bien que deux constructions du même arbre donnent les mêmes octets.
# Donne MAGASIN_DATE (AAAA-MM-JJ), MAGASIN_EPOQUE (secondes), MAGASIN_MOIS et MAGASIN_ANNEE.

# Jours depuis le 1er janvier 1970 d'une date du calendrier grégorien.
function(jours_depuis_1970 annee mois jour resultat)
  if(mois LESS_EQUAL 2)
    math(EXPR annee "${annee} - 1")
    math(EXPR m "${mois} + 9")
  else()
    math(EXPR m "${mois} - 3")
  endif()
  math(EXPR ere "${annee} / 400")
  math(EXPR annee_ere "${annee} - ${ere} * 400")
  math(EXPR jour_annee "(153 * ${m} + 2) / 5 + ${jour} - 1")
  math(EXPR jour_ere "${annee_ere} * 365 + ${annee_ere} / 4 - ${annee_ere} / 100 + ${jour_annee}")
  math(EXPR jours "${ere} * 146097 + ${jour_ere} - 719468")
  set(${resultat} ${jours} PARENT_SCOPE)
endfunction()

set(MAGASIN_DATE "")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" log -1 "--format=%ct %cs"
                  OUTPUT_VARIABLE dernier RESULT_VARIABLE statut ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(statut EQUAL 0 AND dernier MATCHES "^([0-9]+) ([0-9]+-[0-9]+-[0-9]+)$")
    set(MAGASIN_EPOQUE "${CMAKE_MATCH_1}")
    set(MAGASIN_DATE "${CMAKE_MATCH_2}")
  endif()
endif()
if(MAGASIN_DATE STREQUAL "")
  file(STRINGS "${PROJECT_SOURCE_DIR}/CHANGELOG.md" entrees REGEX "^## \\[[0-9.]+\\] - [0-9]+-[0-9]+-[0-9]+")
  list(GET entrees 0 entree)
  string(REGEX REPLACE ".* - ([0-9]+-[0-9]+-[0-9]+).*" "\\1" MAGASIN_DATE "${entree}")
  string(REPLACE "-" ";" parties "${MAGASIN_DATE}")
  list(GET parties 0 a)
  list(GET parties 1 m)
  list(GET parties 2 j)
  string(REGEX REPLACE "^0" "" m "${m}")  # sans le zéro de tête
  string(REGEX REPLACE "^0" "" j "${j}")
  jours_depuis_1970(${a} ${m} ${j} jours)
  math(EXPR MAGASIN_EPOQUE "${jours} * 86400")
endif()

string(REPLACE "-" ";" parties "${MAGASIN_DATE}")
list(GET parties 0 MAGASIN_ANNEE)
list(GET parties 1 numero_mois)
string(REGEX REPLACE "^0" "" numero_mois "${numero_mois}")
math(EXPR numero_mois "${numero_mois} - 1")
set(noms_mois janvier février mars avril mai juin juillet août septembre octobre novembre décembre)
list(GET noms_mois ${numero_mois} MAGASIN_MOIS)
