# Writes OUT: the picture description SOURCE with a last statement that multiplies every
# texel by FACTOR (a "#RRGGBB" grey), for the darker shades of the stage textures.
file(READ ${SOURCE} text)
file(WRITE ${OUT} "${text}\nmultiply ${FACTOR}\n")
