# written by hand: defaults, every kind of key and reference
macro "Up" [UP]
macro "Down" [DN]
macro "Left" [LFT]
macro "Right" [RGT]
macro "Sh" +F1 ↑TAB <-200> "a\"b\\" ^PGUP
  keys [CR] "xyz"
menu "Main" at 70 22 attribute 0x1F
  option "Ça va ░" "q"
    follow macro 5
    own sensitivity 1 2
    own Lt_Btn nochange
    own Rt_Active macro "Sh"
mouse Lt_Btn menu 1
mouse sensitivity 0 32767
menu "\x01\xFF"
