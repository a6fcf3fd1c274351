# mme menu source; mmetool import makes it a menu text file again
mouse sensitivity 5 10
mouse Lt_Btn menu "Main"
mouse Mid_Btn none
mouse Rt_Btn none
mouse Up_Active macro "Up"
mouse Dn_Active macro "Down"
mouse Lt_Active macro "Left"
mouse Rt_Active macro "Right"

macro "Up" [UP]
macro "Down" [DN]
macro "Left" [LFT]
macro "Right" [RGT]

menu "Main" at 30 12 attribute 0x07
  option "Save" ^PGUP [F2]
    follow menu "Main"
  option "Quit" "q" [CR]
    own Mid_Btn none
    own Lt_Active macro "Left"
    own Rt_Active macro "Right"
