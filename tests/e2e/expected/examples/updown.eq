rf14 := /i3 & /rf14
rf14.oe = OE
rf15 := i2 & /i3 & rf14 & /rf15 +
/i2 & /i3 & /rf14 & /rf15 +
i2 & /i3 & /rf14 & rf15 +
/i2 & /i3 & rf14 & rf15
rf15.oe = OE
rf16 := i2 & /i3 & rf14 & rf15 & /rf16 +
/i2 & /i3 & /rf14 & /rf15 & /rf16 +
i2 & /i3 & /rf14 & rf16 +
i2 & /i3 & /rf15 & rf16 +
/i2 & /i3 & rf14 & rf16 +
/i3 & rf14 & /rf15 & rf16 +
/i2 & /i3 & rf15 & rf16 +
/i3 & /rf14 & rf15 & rf16
rf16.oe = OE
/o17 = i2 & rf14 & rf15 & rf16 +
/i2 & /rf14 & /rf15 & /rf16
o17.oe = vcc
