#include "resources.h"

// The keys of the map and the overview. A key with a modifier comes
// before the same key without: a production that names no modifier takes
// any.
#define CANVAS_KEY_TABLE \
  "Ctrl<Key>f: key-open-find-city()\\n" \
  "Ctrl<Key>g: key-map-grid-toggle()\\n" \
  "Ctrl<Key>n: key-city-names-toggle()\\n" \
  "Ctrl<Key>p: key-city-productions-toggle()\\n" \
  "Shift<Key>c: key-unit-connect()\\n" \
  "Shift<Key>d: key-unit-disband()\\n" \
  "Shift<Key>l: key-open-worklists()\\n" \
  "Shift<Key>n: key-unit-nuke()\\n" \
  "Shift<Key>p: key-unit-pillage()\\n" \
  "Shift<Key>r: key-open-revolution()\\n" \
  "Shift<Key>t: key-open-rates()\\n" \
  "Shift<Key>w: key-unit-wakeup-others()\\n" \
  "<Key>a: key-unit-auto-attack-or-settle()\\n" \
  "<Key>b: key-unit-build-city-or-wonder()\\n" \
  "<Key>c: key-center-on-unit()\\n" \
  "<Key>e: key-unit-airbase()\\n" \
  "<Key>f: key-unit-fortify-or-fortress()\\n" \
  "<Key>g: key-unit-goto()\\n" \
  "<Key>h: key-unit-homecity()\\n" \
  "<Key>i: key-unit-irrigate()\\n" \
  "<Key>l: key-open-goto-airlift()\\n" \
  "<Key>m: key-unit-mine()\\n" \
  "<Key>n: key-unit-fallout()\\n" \
  "<Key>o: key-unit-transform()\\n" \
  "<Key>p: key-unit-paradrop-or-pollution()\\n" \
  "<Key>r: key-unit-road-or-traderoute()\\n" \
  "<Key>s: key-unit-sentry()\\n" \
  "<Key>t: key-city-workers()\\n" \
  "<Key>u: key-unit-unload()\\n" \
  "<Key>w: key-unit-wait()\\n" \
  "<Key>x: key-unit-auto-explore()\\n" \
  "<Key>F1: key-open-city-report()\\n" \
  "<Key>F2: key-open-military-report()\\n" \
  "<Key>F3: key-open-players()\\n" \
  "<Key>F5: key-open-trade-report()\\n" \
  "<Key>F6: key-open-science-report()\\n" \
  "<Key>F7: key-open-wonders()\\n" \
  "<Key>F8: key-open-top-five()\\n" \
  "<Key>F10: key-open-messages()\\n" \
  "<Key>F11: key-open-demographics()\\n" \
  "<Key>F12: key-open-spaceship()\\n" \
  "<Key>KP_8: key-move-north()\\n" \
  "<Key>Up: key-move-north()\\n" \
  "<Key>8: key-move-north()\\n" \
  "<Key>KP_9: key-move-north-east()\\n" \
  "<Key>Prior: key-move-north-east()\\n" \
  "<Key>9: key-move-north-east()\\n" \
  "<Key>KP_6: key-move-east()\\n" \
  "<Key>Right: key-move-east()\\n" \
  "<Key>6: key-move-east()\\n" \
  "<Key>KP_3: key-move-south-east()\\n" \
  "<Key>Next: key-move-south-east()\\n" \
  "<Key>3: key-move-south-east()\\n" \
  "<Key>KP_2: key-move-south()\\n" \
  "<Key>Down: key-move-south()\\n" \
  "<Key>2: key-move-south()\\n" \
  "<Key>KP_1: key-move-south-west()\\n" \
  "<Key>End: key-move-south-west()\\n" \
  "<Key>1: key-move-south-west()\\n" \
  "<Key>KP_4: key-move-west()\\n" \
  "<Key>Left: key-move-west()\\n" \
  "<Key>4: key-move-west()\\n" \
  "<Key>KP_7: key-move-north-west()\\n" \
  "<Key>Home: key-move-north-west()\\n" \
  "<Key>7: key-move-north-west()\\n" \
  "<Key>KP_5: key-focus-to-next-unit()\\n" \
  "<Key>Tab: key-focus-to-next-unit()\\n" \
  "<Key>5: key-focus-to-next-unit()\\n" \
  "<Key>space: key-unit-done()\\n" \
  "<Key>Return: key-end-turn()\\n" \
  "<Key>KP_Enter: key-end-turn()\\n" \
  "<Key>Escape: key-cancel-action()"

// Every label, colour, layout constraint and binding that the program does
// not set itself; an application-defaults file of class Marovan replaces
// the whole list. The first line is kept back from the toolkit: it tells
// whether such a file was found.
String fallback_resources[] = {
    "Marovan*gotAppDefFile:\t\t\tTrue",
    "Marovan.version:\t\t\t1.11.4",
    "Marovan.title:\t\t\t\tMarovan",
    "Marovan.iconName:\t\t\tMarovan",
    "Marovan*borderColor:\t\t\tblack",
    "Marovan*Command.foreground:\t\tWhite",
    "Marovan*Command.background:\t\tBlue",
    "Marovan*MenuButton.foreground:\t\tWhite",
    "Marovan*MenuButton.background:\t\tBlue",
    "Marovan*Label.foreground:\t\tBlack",
    "Marovan*Label.background:\t\tGray",
    "Marovan*Form.foreground:\t\tBlack",
    "Marovan*Form.background:\t\tLightBlue",
    "Marovan*List.foreground:\t\tBlack",
    "Marovan*List.background:\t\tCyan",
    "Marovan*Text*foreground:\t\tBlack",
    "Marovan*Text*background:\t\tWhite",
    "Marovan*SmeBSB.foreground:\t\tBlack",
    "Marovan*SmeBSB.background:\t\tWhite",
    "Marovan*SmeLine.foreground:\t\tBlack",
    "Marovan*Scrollbar.foreground:\t\tBlack",
    "Marovan*Scrollbar.background:\t\tWhite",
    "Marovan*Toggle.foreground:\t\tBlack",
    "Marovan*Toggle.background:\t\tWhite",
    "Marovan*Canvas.foreground:\t\tWhite",
    "Marovan*Canvas.background:\t\tBlack",
    "Marovan*Pixcomm.foreground:\t\tBlack",
    "Marovan*Pixcomm.background:\t\tWhite",
    "Marovan*Pixcomm.shadowWidth:\t\t0",

    // The connect dialog (connectdlg.cpp).
    "Marovan*connectdialog.title:\t\t_(\"Connect to Marovan Server\")",
    "Marovan*connectdialog*translations:\t#override\\n<Key>Return: key-dialog-connect-connect()",
    "Marovan*connectdialog*cheadline.label:\t_(\"Marovan Server Selection\")",
    "Marovan*connectdialog*cheadline.width:\t300",
    "Marovan*connectdialog*cnamel.label:\t_(\"Name\")",
    "Marovan*connectdialog*cnamel.fromVert:\tcheadline",
    "Marovan*connectdialog*cnamei.fromVert:\tcheadline",
    "Marovan*connectdialog*cnamei.fromHoriz:\tcnamel",
    "Marovan*connectdialog*cnamei.width:\t256",
    "Marovan*connectdialog*chostl.label:\t_(\"Host\")",
    "Marovan*connectdialog*chostl.fromVert:\tcnamel",
    "Marovan*connectdialog*chosti.fromVert:\tcnamei",
    "Marovan*connectdialog*chosti.fromHoriz:\tchostl",
    "Marovan*connectdialog*chosti.width:\t256",
    "Marovan*connectdialog*cportl.label:\t_(\"Port\")",
    "Marovan*connectdialog*cportl.fromVert:\tchostl",
    "Marovan*connectdialog*cporti.fromVert:\tchosti",
    "Marovan*connectdialog*cporti.fromHoriz:\tcportl",
    "Marovan*connectdialog*cporti.width:\t256",
    "Marovan*connectdialog*cconnectc.label:\t_(\"Connect\")",
    "Marovan*connectdialog*cconnectc.fromVert:\tcportl",
    "Marovan*connectdialog*cmetac.label:\t_(\"Metaserver\")",
    "Marovan*connectdialog*cmetac.fromVert:\tcportl",
    "Marovan*connectdialog*cmetac.fromHoriz:\tcconnectc",
    "Marovan*connectdialog*cquitc.label:\t_(\"Quit\")",
    "Marovan*connectdialog*cquitc.fromVert:\tcportl",
    "Marovan*connectdialog*cquitc.fromHoriz:\tcmetac",

    // The directory server's list (connectdlg.cpp).
    "Marovan*metadialog.title:\t\t_(\"Metaserver List\")",
    "Marovan*metadialog.allowShellResize:\tTrue",
    "Marovan*metadialog*legend.label:\t_(\"Server Name                         Port  Version     Status  Players  Comment\")",
    "Marovan*metadialog*legend.justify:\tleft",
    "Marovan*metadialog*metalist.fromVert:\tlegend",
    "Marovan*metadialog*metalist.verticalList:\tTrue",
    "Marovan*metadialog*metalist.forceColumns:\tTrue",
    "Marovan*metadialog*metalist.defaultColumns:\t1",
    "Marovan*metadialog*metalist.resizable:\tTrue",
    "Marovan*metadialog*metalist.top:\tChainTop",
    "Marovan*metadialog*metalist.bottom:\tChainBottom",
    "Marovan*metadialog*metalist.left:\tChainLeft",
    "Marovan*metadialog*metalist.right:\tChainRight",
    "Marovan*metadialog*update.label:\t_(\"Update\")",
    "Marovan*metadialog*update.fromVert:\tmetalist",
    "Marovan*metadialog*closecommand.label:\t_(\"Close\")",
    "Marovan*metadialog*closecommand.fromVert:\tmetalist",
    "Marovan*metadialog*closecommand.fromHoriz:\tupdate",

    // The nation dialog (racesdlg.cpp). The nation and sex toggles stay
    // chosen when clicked again; a style toggle clears.
    "Marovan*racespopup.title:\t\t_(\"What Nation Will You Be?\")",
    "Marovan*racespopup*Form.background:\tLightBlue",
    "Marovan*racespopup*raceslabel.label:\t_(\"Select nation and name:\")",
    "Marovan*racespopup*racestogglesform.fromVert:\traceslabel",
    "Marovan*racespopup*racestogglesform.Toggle.foreground:\tWhite",
    "Marovan*racespopup*racestogglesform.Toggle.background:\tBlue",
    "Marovan*racespopup*racestogglesform.Toggle.translations:\t#override\\n<Btn1Down>,<Btn1Up>: set() notify()",
    "Marovan*racespopup*racesleaderform.fromVert:\tracestogglesform",
    "Marovan*racespopup*racesleader.translations:\t#override\\n<Key>Return: key-dialog-races-ok()",
    "Marovan*racespopup*racesleaderpickmenubutton.label:\t_(\"Pick Name\")",
    "Marovan*racespopup*racesleaderpickmenubutton.fromHoriz:\tracesleader",
    "Marovan*racespopup*racessexlabel.label:\t_(\"Select your sex:\")",
    "Marovan*racespopup*racessexlabel.fromVert:\tracesleaderform",
    "Marovan*racespopup*racessexform.fromVert:\tracessexlabel",
    "Marovan*racespopup*racessexform.Toggle.foreground:\tWhite",
    "Marovan*racespopup*racessexform.Toggle.background:\tBlue",
    "Marovan*racespopup*racessexform.Toggle.translations:\t#override\\n<Btn1Down>,<Btn1Up>: set() notify()",
    "Marovan*racespopup*racessextoggle0.label:\t_(\"Male  \")",
    "Marovan*racespopup*racessextoggle1.label:\t_(\"Female\")",
    "Marovan*racespopup*racesstylelabel.label:\t_(\"Select city style:\")",
    "Marovan*racespopup*racesstylelabel.fromVert:\tracessexform",
    "Marovan*racespopup*racesstyleform.fromVert:\tracesstylelabel",
    "Marovan*racespopup*racesstyleform.Toggle.foreground:\tWhite",
    "Marovan*racespopup*racesstyleform.Toggle.background:\tBlue",
    "Marovan*racespopup*racesactionform.fromVert:\tracesstyleform",
    "Marovan*racespopup*racesokcommand.label:\t_(\" Ok \")",
    "Marovan*racespopup*racesdisconnectcommand.label:\t_(\"Disconnect\")",
    "Marovan*racespopup*racesdisconnectcommand.fromHoriz:\tracesokcommand",
    "Marovan*racespopup*racesquitcommand.label:\t_(\"Quit\")",
    "Marovan*racespopup*racesquitcommand.fromHoriz:\tracesdisconnectcommand",

    // The menu bar (menu.cpp).
    "Marovan*gamemenu.label:\t\t_(\"Game\")",
    "Marovan*gamemenu.background:\t\tBlue",
    "Marovan*gamemenu.foreground:\t\tWhite",
    "Marovan*gamemenu.borderWidth:\t\t0",
    "Marovan*gamemenu.left:\t\tChainLeft",
    "Marovan*gamemenu.right:\t\tChainLeft",
    "Marovan*kingdommenu.label:\t\t_(\"Kingdom\")",
    "Marovan*kingdommenu.background:\t\tBlue",
    "Marovan*kingdommenu.foreground:\t\tWhite",
    "Marovan*kingdommenu.borderWidth:\t\t0",
    "Marovan*kingdommenu.left:\t\tChainLeft",
    "Marovan*kingdommenu.right:\t\tChainLeft",
    "Marovan*kingdommenu.fromHoriz:\t\tgamemenu",
    "Marovan*viewmenu.label:\t\t_(\"View\")",
    "Marovan*viewmenu.background:\t\tBlue",
    "Marovan*viewmenu.foreground:\t\tWhite",
    "Marovan*viewmenu.borderWidth:\t\t0",
    "Marovan*viewmenu.left:\t\tChainLeft",
    "Marovan*viewmenu.right:\t\tChainLeft",
    "Marovan*viewmenu.fromHoriz:\t\tkingdommenu",
    "Marovan*ordersmenu.label:\t\t_(\"Orders\")",
    "Marovan*ordersmenu.background:\t\tBlue",
    "Marovan*ordersmenu.foreground:\t\tWhite",
    "Marovan*ordersmenu.borderWidth:\t\t0",
    "Marovan*ordersmenu.left:\t\tChainLeft",
    "Marovan*ordersmenu.right:\t\tChainLeft",
    "Marovan*ordersmenu.fromHoriz:\t\tviewmenu",
    "Marovan*reportsmenu.label:\t\t_(\"Reports\")",
    "Marovan*reportsmenu.background:\t\tBlue",
    "Marovan*reportsmenu.foreground:\t\tWhite",
    "Marovan*reportsmenu.borderWidth:\t\t0",
    "Marovan*reportsmenu.left:\t\tChainLeft",
    "Marovan*reportsmenu.right:\t\tChainLeft",
    "Marovan*reportsmenu.fromHoriz:\t\tordersmenu",
    "Marovan*helpmenu.label:\t\t_(\"Help\")",
    "Marovan*helpmenu.background:\t\tBlue",
    "Marovan*helpmenu.foreground:\t\tWhite",
    "Marovan*helpmenu.borderWidth:\t\t0",
    "Marovan*helpmenu.left:\t\tChainLeft",
    "Marovan*helpmenu.right:\t\tChainLeft",
    "Marovan*helpmenu.fromHoriz:\t\treportsmenu",
    "Marovan*menu.background:\t\tCyan",

    // The main window.
    "Marovan*mainform.borderWidth:\t\t0",
    "Marovan*mainform.top:\t\t\tChainTop",
    "Marovan*mainform.bottom:\t\tChainBottom",
    "Marovan*mainform.left:\t\t\tChainLeft",
    "Marovan*mainform.right:\t\t\tChainRight",
    "Marovan*mainform.resizable:\t\tTrue",
    "Marovan*menuform.borderWidth:\t\t0",
    "Marovan*menuform.top:\t\t\tChainTop",
    "Marovan*menuform.bottom:\t\tChainTop",
    "Marovan*menuform.left:\t\t\tChainLeft",
    "Marovan*menuform.right:\t\t\tChainRight",
    "Marovan*menuform.resizable:\t\tTrue",
    "Marovan*belowmenuform.fromVert:\t\tmenuform",
    "Marovan*belowmenuform.borderWidth:\t0",
    "Marovan*belowmenuform.top:\t\tChainTop",
    "Marovan*belowmenuform.bottom:\t\tChainBottom",
    "Marovan*belowmenuform.left:\t\tChainLeft",
    "Marovan*belowmenuform.right:\t\tChainRight",
    "Marovan*belowmenuform.resizable:\tTrue",
    "Marovan*leftcolumnform.borderWidth:\t1",
    "Marovan*leftcolumnform.vertDistance:\t0",
    "Marovan*leftcolumnform.top:\t\tChainTop",
    "Marovan*leftcolumnform.bottom:\t\tChainBottom",
    "Marovan*leftcolumnform.left:\t\tChainLeft",
    "Marovan*leftcolumnform.right:\t\tChainLeft",
    "Marovan*leftcolumnform.resizable:\tTrue",
    "Marovan*overviewcanvas.width:\t\t160",
    "Marovan*overviewcanvas.height:\t\t100",
    "Marovan*overviewcanvas.top:\t\tChainTop",
    "Marovan*overviewcanvas.bottom:\t\tChainTop",
    "Marovan*overviewcanvas.left:\t\tChainLeft",
    "Marovan*overviewcanvas.right:\t\tChainRight",
    "Marovan*overviewcanvas.resizable:\tTrue",
    "Marovan*overviewcanvas.translations:\t<BtnDown>: btn-select-overviewcanvas()\\n" CANVAS_KEY_TABLE,
    "Marovan*infocommand.label:\t\t\\                        \\n\\                        \\n\\                        \\n\\                        ",
    "Marovan*infocommand.background:\t\tGrey",
    "Marovan*infocommand.foreground:\t\tblack",
    "Marovan*infocommand.justify:\t\tleft",
    "Marovan*infocommand.top:\t\tChainTop",
    "Marovan*infocommand.bottom:\t\tChainTop",
    "Marovan*infocommand.left:\t\tChainLeft",
    "Marovan*infocommand.right:\t\tChainRight",
    "Marovan*infocommand.translations:\t#override\\n<Btn1Down>: btn-show-info-popup()\\n<EnterWindow>:",
    "Marovan*econlabels.internalWidth:\t0",
    "Marovan*econlabels.internalHeight:\t0",
    "Marovan*econlabels.borderWidth:\t\t0",
    "Marovan*econlabels.shadowWidth:\t\t0",
    "Marovan*econlabels.fromVert:\t\tinfocommand",
    "Marovan*econlabels.background:\t\tlightblue",
    "Marovan*econlabels.top:\t\t\tChainTop",
    "Marovan*econlabels.bottom:\t\tChainTop",
    "Marovan*econlabels.left:\t\tChainLeft",
    "Marovan*econlabels.right:\t\tChainLeft",
    "Marovan*bulblabel.width:\t\t15",
    "Marovan*bulblabel.height:\t\t20",
    "Marovan*bulblabel.internalWidth:\t0",
    "Marovan*bulblabel.internalHeight:\t0",
    "Marovan*bulblabel.fromVert:\t\teconlabels",
    "Marovan*bulblabel.top:\t\t\tChainTop",
    "Marovan*bulblabel.bottom:\t\tChainTop",
    "Marovan*bulblabel.left:\t\t\tChainLeft",
    "Marovan*bulblabel.right:\t\tChainLeft",
    "Marovan*sunlabel.width:\t\t\t15",
    "Marovan*sunlabel.height:\t\t20",
    "Marovan*sunlabel.internalWidth:\t\t0",
    "Marovan*sunlabel.internalHeight:\t0",
    "Marovan*sunlabel.fromVert:\t\teconlabels",
    "Marovan*sunlabel.fromHoriz:\t\tbulblabel",
    "Marovan*sunlabel.top:\t\t\tChainTop",
    "Marovan*sunlabel.bottom:\t\tChainTop",
    "Marovan*sunlabel.left:\t\t\tChainLeft",
    "Marovan*sunlabel.right:\t\t\tChainLeft",
    "Marovan*flakelabel.width:\t\t15",
    "Marovan*flakelabel.height:\t\t20",
    "Marovan*flakelabel.internalWidth:\t0",
    "Marovan*flakelabel.internalHeight:\t0",
    "Marovan*flakelabel.fromVert:\t\teconlabels",
    "Marovan*flakelabel.fromHoriz:\t\tsunlabel",
    "Marovan*flakelabel.top:\t\t\tChainTop",
    "Marovan*flakelabel.bottom:\t\tChainTop",
    "Marovan*flakelabel.left:\t\tChainLeft",
    "Marovan*flakelabel.right:\t\tChainLeft",
    "Marovan*governmentlabel.width:\t\t15",
    "Marovan*governmentlabel.height:\t\t20",
    "Marovan*governmentlabel.internalWidth:\t0",
    "Marovan*governmentlabel.internalHeight:\t0",
    "Marovan*governmentlabel.fromVert:\teconlabels",
    "Marovan*governmentlabel.fromHoriz:\tflakelabel",
    "Marovan*governmentlabel.top:\t\tChainTop",
    "Marovan*governmentlabel.bottom:\t\tChainTop",
    "Marovan*governmentlabel.left:\t\tChainLeft",
    "Marovan*governmentlabel.right:\t\tChainLeft",
    "Marovan*timeoutlabel.label:\t\t\\       ",
    "Marovan*timeoutlabel.fromVert:\t\teconlabels",
    "Marovan*timeoutlabel.fromHoriz:\t\tgovernmentlabel",
    "Marovan*timeoutlabel.borderWidth:\t1",
    "Marovan*timeoutlabel.internalWidth:\t1",
    "Marovan*timeoutlabel.background:\tlightblue",
    "Marovan*turndonebutton.label:\t\t_(\"Turn Done\")",
    "Marovan*turndonebutton.fromVert:\tbulblabel",
    "Marovan*turndonebutton.top:\t\tChainTop",
    "Marovan*turndonebutton.bottom:\t\tChainTop",
    "Marovan*turndonebutton.left:\t\tChainLeft",
    "Marovan*turndonebutton.right:\t\tChainRight",
    "Marovan*unitinfolabel.label:\t\t\\                        \\n\\                        \\n\\                        \\n\\                        ",
    "Marovan*unitinfolabel.justify:\t\tleft",
    "Marovan*unitinfolabel.fromVert:\t\tturndonebutton",
    "Marovan*unitpixcanvas.label:\t\t",
    "Marovan*unitpixcanvas.background:\tlightblue",
    "Marovan*unitpixcanvas.borderWidth:\t0",
    "Marovan*unitpixcanvas.internalWidth:\t0",
    "Marovan*unitpixcanvas.internalHeight:\t0",
    "Marovan*unitpixcanvas.fromVert:\t\tunitinfolabel",
    "Marovan*unitbelowcanvas0.label:\t\t",
    "Marovan*unitbelowcanvas0.internalWidth:\t0",
    "Marovan*unitbelowcanvas0.internalHeight:\t0",
    "Marovan*unitbelowcanvas0.borderWidth:\t0",
    "Marovan*unitbelowcanvas0.background:\tlightblue",
    "Marovan*unitbelowcanvas0.fromVert:\tunitpixcanvas",
    "Marovan*unitbelowcanvas1.label:\t\t",
    "Marovan*unitbelowcanvas1.internalWidth:\t0",
    "Marovan*unitbelowcanvas1.internalHeight:\t0",
    "Marovan*unitbelowcanvas1.borderWidth:\t0",
    "Marovan*unitbelowcanvas1.background:\tlightblue",
    "Marovan*unitbelowcanvas1.fromVert:\tunitpixcanvas",
    "Marovan*unitbelowcanvas1.fromHoriz:\tunitbelowcanvas0",
    "Marovan*unitbelowcanvas2.label:\t\t",
    "Marovan*unitbelowcanvas2.internalWidth:\t0",
    "Marovan*unitbelowcanvas2.internalHeight:\t0",
    "Marovan*unitbelowcanvas2.borderWidth:\t0",
    "Marovan*unitbelowcanvas2.background:\tlightblue",
    "Marovan*unitbelowcanvas2.fromVert:\tunitpixcanvas",
    "Marovan*unitbelowcanvas2.fromHoriz:\tunitbelowcanvas1",
    "Marovan*unitbelowcanvas3.label:\t\t",
    "Marovan*unitbelowcanvas3.internalWidth:\t0",
    "Marovan*unitbelowcanvas3.internalHeight:\t0",
    "Marovan*unitbelowcanvas3.borderWidth:\t0",
    "Marovan*unitbelowcanvas3.background:\tlightblue",
    "Marovan*unitbelowcanvas3.fromVert:\tunitpixcanvas",
    "Marovan*unitbelowcanvas3.fromHoriz:\tunitbelowcanvas2",
    "Marovan*morearrowlabel.label:\t\t",
    "Marovan*morearrowlabel.width:\t\t15",
    "Marovan*morearrowlabel.height:\t\t20",
    "Marovan*morearrowlabel.borderWidth:\t0",
    "Marovan*morearrowlabel.internalWidth:\t0",
    "Marovan*morearrowlabel.internalHeight:\t0",
    "Marovan*morearrowlabel.fromVert:\tunitpixcanvas",
    "Marovan*morearrowlabel.background:\tlightblue",
    "Marovan*mapform.borderWidth:\t\t1",
    "Marovan*mapform.vertDistance:\t\t0",
    "Marovan*mapform.fromHoriz:\t\tleftcolumnform",
    "Marovan*mapform.top:\t\t\tChainTop",
    "Marovan*mapform.bottom:\t\t\tChainBottom",
    "Marovan*mapform.left:\t\t\tChainLeft",
    "Marovan*mapform.right:\t\t\tChainRight",
    "Marovan*mapform.resizable:\t\tTrue",
    "Marovan*mapvertiscrbar.height:\t\t300",
    "Marovan*mapvertiscrbar.left:\t\tChainLeft",
    "Marovan*mapvertiscrbar.right:\t\tChainLeft",
    "Marovan*mapvertiscrbar.top:\t\tChainTop",
    "Marovan*mapvertiscrbar.bottom:\t\tChainBottom",
    "Marovan*mapvertiscrbar.background:\tcyan",
    "Marovan*mapcanvas.width:\t\t510",
    "Marovan*mapcanvas.height:\t\t300",
    "Marovan*mapcanvas.fromHoriz:\t\tmapvertiscrbar",
    "Marovan*mapcanvas.left:\t\t\tChainLeft",
    "Marovan*mapcanvas.right:\t\tChainRight",
    "Marovan*mapcanvas.top:\t\t\tChainTop",
    "Marovan*mapcanvas.bottom:\t\tChainBottom",
    "Marovan*mapcanvas.translations:\tShift<BtnDown>: btn-adjust-workers()\\n"
    "<BtnDown>: btn-select-mapcanvas()\\n" CANVAS_KEY_TABLE,
    "Marovan*maphorizscrbar.fromVert:\tmapcanvas",
    "Marovan*maphorizscrbar.width:\t\t510",
    "Marovan*maphorizscrbar.horizDistance:\t25",
    "Marovan*maphorizscrbar.orientation:\thorizontal",
    "Marovan*maphorizscrbar.background:\tcyan",
    "Marovan*maphorizscrbar.left:\t\tChainLeft",
    "Marovan*maphorizscrbar.right:\t\tChainRight",
    "Marovan*maphorizscrbar.top:\t\tChainBottom",
    "Marovan*maphorizscrbar.bottom:\t\tChainBottom",
    "Marovan*bottomform.fromVert:\t\tbelowmenuform",
    "Marovan*bottomform.borderWidth:\t\t0",
    "Marovan*bottomform.top:\t\t\tChainBottom",
    "Marovan*bottomform.bottom:\t\tChainBottom",
    "Marovan*bottomform.left:\t\tChainLeft",
    "Marovan*bottomform.right:\t\tChainRight",
    "Marovan*bottomform.resizable:\t\tTrue",
    "Marovan*outputwindowtext.width:\t\t710",
    "Marovan*outputwindowtext.height:\t100",
    "Marovan*outputwindowtext.vertDistance:\t0",
    "Marovan*outputwindowtext.displayCaret:\tFalse",
    "Marovan*outputwindowtext*editType:\tread",
    "Marovan*outputwindowtext.scrollVertical:\tAlways",
    "Marovan*outputwindowtext.wrap:\t\tword",
    "Marovan*outputwindowtext*background:\tgrey",
    "Marovan*outputwindowtext*foreground:\tblack",
    "Marovan*outputwindowtext*string:\t_(\"Marovan 1.11.4 comes with ABSOLUTELY NO WARRANTY.\\nIt is free software: you are welcome to share it and to change it\\nunder the terms of its licence.\")",
    "Marovan*inputlinetext.width:\t\t710",
    "Marovan*inputlinetext*editType:\t\tedit",
    "Marovan*inputlinetext.fromVert:\t\toutputwindowtext",
    "Marovan*inputlinetext.top:\t\tChainBottom",
    "Marovan*inputlinetext.bottom:\t\tChainBottom",
    "Marovan*inputlinetext.translations:\t#override\\n<Key>Return: key-chatline-send()",
    "Marovan*popupinfo.translations:\t\t#override\\n<Btn1Up>: MenuPopdown()",
    "Marovan*popupinfo*background:\t\tgrey",
    "Marovan*popupinfo*foreground:\t\tblack",
    "Marovan*popupinfo*borderWidth:\t\t3",
    nullptr,
};
