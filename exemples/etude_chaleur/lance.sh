# The command file of a heat case. Its first 15 lines run in the folder
# the study runs in, the lines after them in the case's own folder (the
# preparation puts the line that enters it in between).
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
nuvlib cas.kwd > sortie.txt 2>&1
