# The command file of a case: its first 15 lines run in the folder of the
# study, the lines after them in the case's folder.
#
#
#
#
#
#
#
#
#
#
#
#
#
v=$(sed -n 4p donnees.kwd)
sleep 0.2
awk -v v="$v" 'BEGIN { printf "{ Data= 1 1 %g }\n", (v - 2) * (v - 2) }' > resultat.tmp
mv resultat.tmp resultat.kwd
