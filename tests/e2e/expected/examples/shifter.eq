/rf12 := /i3 & /i8 & rf12
rf12.oe = OE
/rf13 := /i3 & /i8 & /rf12 & rf13 +
/i3 & /i8 & rf12 & /rf13
rf13.oe = OE
/rf14 := /i3 & /i8 & /rf12 & /rf13 & rf14 +
/i3 & /i8 & rf12 & /rf14 +
/i3 & /i8 & rf13 & /rf14
rf14.oe = OE
/rf15 := /i3 & /i8 & /rf12 & /rf13 & /rf14 & rf15 +
/i3 & /i8 & rf14 & /rf15 +
/i3 & /i8 & rf12 & /rf15 +
/i3 & /i8 & rf13 & /rf15
rf15.oe = OE
/rf16 := i3 & i7 +
i2 & /i3
rf16.oe = OE
/rf17 := i3 & i6 +
/i3 & /rf16
rf17.oe = OE
/rf18 := i3 & i5 +
/i3 & /rf17
rf18.oe = OE
/rf19 := i3 & i4 +
/i3 & /rf18
rf19.oe = OE
