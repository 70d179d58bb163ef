"""The one palette of the tile set. Every sheet draws with these names only."""

COLORS = {
    # neutral
    "ink": "#1A1410", "black": "#000000", "white": "#FFFFFF",
    "grey0": "#2E3134", "grey1": "#4B5054", "grey2": "#6E7478", "grey3": "#979DA1",
    "grey4": "#C3C8CB", "grey5": "#E4E7E9",

    # grassland
    "grass0": "#2F6B1F", "grass1": "#3E8828", "grass2": "#4F9E32", "grass3": "#66B443",
    "grass4": "#8BCB5E",
    # plains
    "plain0": "#6E6C2C", "plain1": "#8C8A3A", "plain2": "#A5A24B", "plain3": "#BEB961",
    "plain4": "#D6CF80",
    # desert
    "sand0": "#A66F36", "sand1": "#C68F4F", "sand2": "#DAAC66", "sand3": "#EAC683",
    "sand4": "#F5DDA4",
    # arctic
    "ice0": "#7F98BA", "ice1": "#A9BFD8", "ice2": "#CCDCEC", "ice3": "#E9F1F9",
    # tundra
    "tun0": "#545845", "tun1": "#6D7358", "tun2": "#878C6B", "tun3": "#A2A585",
    "lichen": "#B5A25E",
    # forest
    "for0": "#173614", "for1": "#21491C", "for2": "#2C5F24", "for3": "#3B7C2E",
    "for4": "#55993D",
    "trunk": "#5A3A1E",
    # jungle
    "jun0": "#0F3322", "jun1": "#164A2E", "jun2": "#1F653C", "jun3": "#2B824C",
    "jun4": "#46A25E", "bloom": "#E0557A",
    # hills
    "hill0": "#4F4E27", "hill1": "#6A6C32", "hill2": "#86893C", "hill3": "#A2A452",
    "hill4": "#BFBD72",
    # mountains
    "mtn0": "#3F3630", "mtn1": "#5F544A", "mtn2": "#80756A", "mtn3": "#A3998E",
    "mtn4": "#C4BCB2",
    # swamp
    "swp0": "#26331F", "swp1": "#35452C", "swp2": "#46593A", "swp3": "#587049",
    "bog0": "#2E4A45", "bog1": "#3F655D", "bog2": "#56857A", "reed": "#9C9150",
    # ocean and water
    "sea0": "#0F2A60", "sea1": "#16397A", "sea2": "#1D4A92", "sea3": "#2A60AC",
    "shal0": "#2F7DBA", "shal1": "#4A9FCF", "shal2": "#7CC3DF", "foam": "#D4F0F4",
    "riv0": "#173F7E", "riv1": "#2A66B4", "riv2": "#4C8FD6", "riv3": "#92C6EE",
    # generic
    "gen0": "#6D5F48", "gen1": "#857559", "gen2": "#9D8C6C", "gen3": "#B4A482",
    "gwat0": "#24508C", "gwat1": "#2F64A6", "gwat2": "#4A80C0",
}

COLORS.update({
    # roads and rails
    "road0": "#5C4326", "road1": "#94703F", "road2": "#B99259",
    "rail0": "#3A3A40", "rail1": "#8E9299", "tie": "#6A4A2A",
    # marks
    "red0": "#7A1010", "red1": "#B81E1E", "red2": "#E83A2E", "red3": "#FF7A5A",
    "yel0": "#9C7A10", "yel1": "#D8B020", "yel2": "#F6DC48", "yel3": "#FFF59A",
    "orange": "#F08A20", "smog0": "#3E3A30", "smog1": "#5E574A", "toxic": "#B8D43A",
    "field0": "#7E8A2C", "field1": "#C9B34E", "field2": "#E3CF6E",
})

COLORS.update({
    # resources
    "copper0": "#7A3A18", "copper1": "#B8602A", "copper2": "#E8904E",
    "amber0": "#8A4A08", "amber1": "#D8861A", "amber2": "#F8C048",
    "grape0": "#3E1848", "grape1": "#6E2E86", "grape2": "#A65CC0",
    "beet0": "#5E0E2E", "beet1": "#A02050",
    "fur0": "#3A2414", "fur1": "#5E3C22", "fur2": "#8A5A34", "fur3": "#B58458",
    "cream": "#EDE3C8",
    "crystal0": "#3D5FA8", "crystal1": "#6F9BE0", "crystal2": "#B8D6FA",
    "rust0": "#4A2018", "rust1": "#7E3A28", "rust2": "#A85A40",
})

COLORS.update({
    # people and their gear
    "skin0": "#A8744C", "skin1": "#E2AE80",
    "blue0": "#1C2E6E", "blue1": "#2E4EA8", "blue2": "#5A7ED8",
    "olive0": "#3A4220", "olive1": "#5A6630", "olive2": "#7F8C48",
    "khaki0": "#7A6A40", "khaki1": "#A8945C", "khaki2": "#CBB880",
    "purple0": "#3C1E5A", "purple1": "#6A3A96",
    "steel0": "#4C545C", "steel1": "#7E8893", "steel2": "#B4BEC8", "steel3": "#E2E8EE",
    "wood0": "#5A3818", "wood1": "#8C5C2C", "wood2": "#B88448",
    "sail0": "#BFB08A", "sail1": "#EFE6CC",
    "navy0": "#3C4650", "navy1": "#5E6A76", "navy2": "#8896A2",
    "flame0": "#C83A10", "flame1": "#F89A20", "flame2": "#FFE070",
})

COLORS.update({
    # flag cloths
    "fred": "#C8202A", "fblue": "#1E48A8", "fgreen": "#1F8A3C", "fyellow": "#F4C820",
    "fsky": "#5CAEE6", "fteal": "#138A86", "fmaroon": "#761A36", "fpurple": "#6A2E9A",
    "forange": "#EE7A18", "fblack": "#202020", "fwhite": "#F6F6F0",
    "pole": "#4A3420",
})

COLORS.update({
    # buildings
    "roof0": "#6E2A1A", "roof1": "#A8442A", "roof2": "#D0683E",
    "slate0": "#33393F", "slate1": "#50585F",
    "brick0": "#6A2C20", "brick1": "#98442E", "brick2": "#BC6444",
    "glass0": "#1E4E7A", "glass1": "#3C82B8", "glass2": "#8CCBEA",
    "window": "#FFD860",
})
