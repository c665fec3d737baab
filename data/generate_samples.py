#!/usr/bin/env python3
"""Write Quorvel's two sample outlines into this folder.

  TVToolPalette.txt  - the tool palette of a form designer / drawing program:
                       categories, tools and, for some tools, their variants
                       (three levels, a few hundred items).
  TVMultiLevels.txt  - a deep geographic hierarchy: world, continents,
                       countries, regions, cities, districts, streets,
                       buildings and, in places, floors (up to nine levels,
                       a few thousand items, many non-ASCII names).

Both files are UTF-16LE with a byte order mark (FF FE), one item per line,
every line (the last one too) ending with CR LF, and one TAB per level of
depth in front of the text.

Run from the repository root:

    python3 data/generate_samples.py

It rewrites both files. The output is the same on every run: the few varied
choices come from a small fixed-seed generator defined below, not from the
standard library's random module, so no Python version changes them.
Standard library only.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


# --------------------------------------------------------------------------
# Writing and checking

def check_items(items):
    """items: list of (depth, text). Raise ValueError if it is no outline."""
    if not items:
        raise ValueError("empty outline")
    prev = -1
    for n, (depth, text) in enumerate(items, 1):
        if n == 1 and depth != 0:
            raise ValueError("line 1 is not at level 0")
        if depth > prev + 1:
            raise ValueError("line %d jumps from level %d to %d" % (n, prev, depth))
        if not text or text[0] in "\t " or any(c in text for c in "\r\n\0"):
            raise ValueError("line %d has a bad text: %r" % (n, text))
        prev = depth


def write_outline(path, items):
    check_items(items)
    body = "".join("\t" * d + t + "\r\n" for d, t in items)
    data = b"\xff\xfe" + body.encode("utf-16-le")
    with open(path, "wb") as f:
        f.write(data)


class Rng:
    """A tiny 64-bit linear congruential generator with a fixed seed."""

    def __init__(self, seed):
        self.state = (seed * 6364136223846793005 + 1442695040888963407) & (2**64 - 1)

    def next(self):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) & (2**64 - 1)
        return self.state >> 33

    def below(self, n):
        return self.next() % n

    def between(self, lo, hi):
        return lo + self.below(hi - lo + 1)

    def pick(self, seq):
        return seq[self.below(len(seq))]

    def sample(self, seq, k):
        pool = list(seq)
        out = []
        for _ in range(min(k, len(pool))):
            out.append(pool.pop(self.below(len(pool))))
        return out


def flatten(tree, depth=0, out=None):
    """tree: list of entries; an entry is a string or (text, [children])."""
    if out is None:
        out = []
    for entry in tree:
        if isinstance(entry, str):
            out.append((depth, entry))
        else:
            text, children = entry
            out.append((depth, text))
            flatten(children, depth + 1, out)
    return out


# --------------------------------------------------------------------------
# TVToolPalette.txt

PALETTE = [
    ("Standard", [
        "Pointer",
        "Frame",
        "Main Menu",
        "Popup Menu",
        ("Label", ["Plain Label", "Bold Label", "Link Label", "Accelerator Label"]),
        ("Edit", ["Single-Line Edit", "Password Edit", "Search Edit",
                  "Read-Only Edit", "Button Edit"]),
        "Memo",
        ("Button", ["Push Button", "Default Button", "Cancel Button",
                    "Flat Button", "Toggle Button", "Split Button"]),
        "Check Box",
        "Radio Button",
        "List Box",
        ("Combo Box", ["Drop-Down Combo", "Drop-Down List", "Simple Combo",
                       "Owner-Draw Combo"]),
        ("Scroll Bar", ["Horizontal Scroll Bar", "Vertical Scroll Bar"]),
        "Group Box",
        "Radio Group",
        "Panel",
        "Action List",
        "Toggle Switch",
    ]),
    ("Additional", [
        "Bit Button",
        "Speed Button",
        "Masked Edit",
        "String Grid",
        "Draw Grid",
        "Image",
        ("Shape", ["Rectangle Shape", "Square Shape", "Rounded Rectangle Shape",
                   "Ellipse Shape", "Circle Shape"]),
        ("Bevel", ["Lowered Bevel", "Raised Bevel", "Bevel Frame", "Bevel Line"]),
        "Scroll Box",
        "Check List Box",
        "Splitter",
        "Static Text",
        "Control Bar",
        "Application Events",
        "Value List Editor",
        "Labeled Edit",
        "Color Box",
        "Color List Box",
        "Category Buttons",
        "Button Group",
        "Tab Set",
        "Calendar View",
    ]),
    ("Common Controls", [
        "Tab Control",
        ("Page Control", ["Tab Sheet", "Owner-Draw Tabs", "Bottom Tabs"]),
        "Image List",
        "Rich Edit",
        ("Track Bar", ["Horizontal Track Bar", "Vertical Track Bar",
                       "Range Track Bar"]),
        ("Progress Bar", ["Smooth Progress Bar", "Marquee Progress Bar",
                          "Segmented Progress Bar"]),
        "Up Down",
        "Hot Key Edit",
        "Animate",
        ("Date Time Picker", ["Date Picker", "Time Picker", "Date Time Edit"]),
        "Month Calendar",
        "Tree View",
        ("List View", ["Icon View", "Small Icon View", "List Mode",
                       "Report View", "Tile View"]),
        "Header Control",
        ("Status Bar", ["Simple Status Bar", "Status Bar Panels"]),
        ("Tool Bar", ["Tool Button", "Tool Separator", "Drop-Down Tool Button"]),
        "Cool Bar",
        "Page Scroller",
        "Combo Box Ex",
    ]),
    ("System", [
        "Timer",
        "Paint Box",
        "Media Player",
        "OLE Container",
        "DDE Client Conversation",
        "DDE Client Item",
        "Clipboard Monitor",
        "File System Watcher",
        "Process Runner",
        "Registry Key",
        "Settings Store",
        "Tray Icon",
        "Power Notifier",
        "Single Instance Guard",
    ]),
    ("Data Access", [
        "Data Source",
        "Client Data Set",
        "Data Set Provider",
        "XML Transform",
        "XML Transform Provider",
        ("Connection", ["SQLite Connection", "PostgreSQL Connection",
                        "MySQL Connection", "ODBC Connection",
                        "Firebird Connection"]),
        "Transaction",
        ("Query", ["SQL Query", "Parameterised Query", "Read-Only Query",
                   "Cached Query"]),
        "Table",
        "Stored Procedure",
        "Batch Move",
        "Memory Table",
        "Field Definitions",
        "Data Module",
        "Local SQL",
        "Schema Adapter",
    ]),
    ("Data Controls", [
        ("DB Grid", ["DB Grid Columns", "DB Grid Footer", "DB Grid Column Editor"]),
        ("DB Navigator", ["Full Navigator", "Browse Navigator", "Edit Navigator"]),
        "DB Text",
        "DB Edit",
        "DB Memo",
        "DB Image",
        "DB List Box",
        "DB Combo Box",
        "DB Check Box",
        "DB Radio Group",
        "DB Lookup List Box",
        "DB Lookup Combo Box",
        "DB Rich Edit",
        "DB Control Grid",
        "DB Chart",
        "DB Date Edit",
        "DB Spin Edit",
        "DB Calculator Edit",
    ]),
    ("Dialogs", [
        ("Open Dialog", ["Open File Dialog", "Open Picture Dialog",
                         "Open Text File Dialog", "Multi-Select Open Dialog"]),
        ("Save Dialog", ["Save File Dialog", "Save Picture Dialog",
                         "Save Text File Dialog"]),
        "Font Dialog",
        "Color Dialog",
        "Print Dialog",
        "Printer Setup Dialog",
        "Page Setup Dialog",
        "Find Dialog",
        "Replace Dialog",
        "Select Directory Dialog",
        ("Task Dialog", ["Information Task Dialog", "Warning Task Dialog",
                         "Error Task Dialog", "Confirmation Task Dialog"]),
        "Message Box",
        "Input Box",
        "Password Dialog",
        "Login Dialog",
        "About Box",
        "Progress Dialog",
        "Wizard",
    ]),
    ("Layout", [
        "Horizontal Layout",
        "Vertical Layout",
        ("Grid Layout", ["Uniform Grid", "Weighted Grid", "Auto-Fill Grid"]),
        "Form Layout",
        "Flow Layout",
        "Stacked Layout",
        ("Spacer", ["Horizontal Spacer", "Vertical Spacer", "Expanding Spacer",
                    "Fixed Spacer"]),
        "Dock Panel",
        "Anchor Layout",
        "Flex Box",
        "Wrap Panel",
        "Border Layout",
    ]),
    ("Containers", [
        "Scroll Area",
        ("Tab Widget", ["Top Tabs", "Left Tabs", "Closable Tabs", "Movable Tabs"]),
        "Stacked Widget",
        "Widget",
        "MDI Area",
        "Dock Widget",
        "Tool Box",
        "Accordion",
        "Card Panel",
        "Split Container",
        "Flow Panel",
        "Grid Panel",
    ]),
    ("Item Views", [
        "List View",
        "Tree View",
        "Table View",
        "Column View",
        "Undo View",
        "List Widget",
        "Tree Widget",
        "Table Widget",
        "Virtual Tree",
        "Property Grid",
        "Pivot Grid",
        "Kanban Board",
        "Timeline View",
        "Gantt Chart",
        "Outline View",
    ]),
    ("Charts", [
        ("Line Chart", ["Straight Line Chart", "Spline Chart", "Step Line Chart"]),
        ("Bar Chart", ["Clustered Bar Chart", "Stacked Bar Chart",
                       "Horizontal Bar Chart", "Percent Bar Chart"]),
        ("Pie Chart", ["Classic Pie Chart", "Donut Chart", "Exploded Pie Chart"]),
        "Area Chart",
        "Scatter Chart",
        "Bubble Chart",
        "Candlestick Chart",
        "Radar Chart",
        "Histogram",
        ("Gauge", ["Radial Gauge", "Linear Gauge", "Bullet Gauge"]),
        "Sparkline",
        "Heat Map",
    ]),
    ("Drawing", [
        ("Selection", ["Rectangle Select", "Ellipse Select", "Lasso Select",
                       "Polygon Select", "Magic Wand", "Select by Colour"]),
        ("Paint", ["Pencil", "Brush", "Airbrush", "Ink Pen", "Calligraphy Pen",
                   "Smudge", "Blur Brush", "Sharpen Brush"]),
        ("Erase", ["Eraser", "Background Eraser", "Magic Eraser"]),
        ("Fill", ["Fill Bucket", "Linear Gradient", "Radial Gradient",
                  "Conical Gradient", "Pattern Fill"]),
        ("Shapes", ["Line", "Polyline", "Rectangle", "Rounded Rectangle",
                    "Ellipse", "Polygon", "Star", "Arrow", "Bezier Curve",
                    "Freehand Path", "Callout"]),
        ("Text", ["Text Box", "Text on Path", "Vertical Text", "Text Frame"]),
        ("Transform", ["Move", "Rotate", "Scale", "Skew", "Flip Horizontal",
                       "Flip Vertical", "Distort", "Warp", "Crop"]),
        ("Colour", ["Eyedropper", "Colour Picker", "Swatches", "Colour Balance",
                    "Hue and Saturation"]),
    ]),
    ("Internet", [
        "Web Browser",
        ("HTTP Client", ["GET Request", "POST Request", "Multipart Upload",
                         "Download Manager"]),
        "REST Client",
        "REST Request",
        "REST Response",
        "Web Socket",
        "FTP Client",
        ("Mail", ["SMTP Client", "POP3 Client", "IMAP Client", "Mail Message"]),
        "TCP Client",
        "TCP Server",
        "UDP Socket",
        "JSON Document",
        "XML Document",
        "URL Label",
        "OAuth Authenticator",
        "Network Status",
    ]),
]


# --------------------------------------------------------------------------
# TVMultiLevels.txt
#
# Each country has a naming style: how its districts, streets, buildings
# and floors are called. Real regions and cities come from the tables;
# districts and streets are built from the style's name parts.

STYLES = {
    "en": dict(
        districts=["Old Town", "Riverside", "Northgate", "Westfield", "Eastbrook",
                   "Harbourside", "Hillcrest", "Kingsmead", "Southwark Green",
                   "Market Quarter", "Ashford Park", "Greenhill"],
        streets=[("{} Street", ["High", "Church", "Mill", "Station", "Bridge",
                                "King", "Queen", "Market", "Park", "Victoria"]),
                 ("{} Road", ["London", "Oak", "Elm", "Manor", "Grange", "Cedar"]),
                 ("{} Lane", ["Rose", "Willow", "Orchard", "Chapel"]),
                 ("{} Avenue", ["Maple", "Albert", "Beech", "Kingsway"])],
        building="No. {}", named=["Town Hall", "Post Office", "Public Library",
                                  "Fire Station", "Corner Shop"],
        floor=["Ground Floor", "First Floor", "Second Floor", "Third Floor"],),
    "us": dict(
        districts=["Downtown", "Midtown", "Uptown", "Old Town", "Riverfront",
                   "Arts District", "University Heights", "Lakeview",
                   "Financial District", "Warehouse District"],
        streets=[("{} Street", ["Main", "Market", "Pine", "Spring", "Water",
                                "Second", "Third", "Union"]),
                 ("{} Avenue", ["Fifth", "Madison", "Lexington", "Park",
                                "Washington", "Lincoln"]),
                 ("{} Boulevard", ["Sunset", "Wilshire", "Lakeshore"]),
                 ("{} Drive", ["Ocean", "Riverside", "Sheridan"])],
        building="No. {}", named=["City Hall", "Public Library", "Fire House",
                                  "Corner Diner", "Post Office"],
        floor=["Lobby", "2nd Floor", "3rd Floor", "Penthouse"]),
    "de": dict(
        districts=["Altstadt", "Neustadt", "Oberdorf", "Unterstadt", "Südvorstadt",
                   "Wiesental", "Rosenhügel", "Lindenau", "Seefeld", "Hochfeld",
                   "Mühlbach", "Schlossberg"],
        streets=[("{}strasse", ["Bahnhof", "Linden", "Kirch", "Schiller", "Goethe",
                                "Berg", "Garten", "Sonnen", "Rosen", "Brunnen",
                                "Mühlen", "Schloss"]),
                 ("{}gasse", ["Kirch", "Bäcker", "Färber", "Münz", "Schmied"]),
                 ("{}weg", ["Wald", "Wiesen", "Feld", "Birken"]),
                 ("{}platz", ["Markt", "Rathaus", "Kloster"])],
        building="Nr. {}", named=["Rathaus", "Hauptpost", "Stadtbibliothek",
                                  "Bäckerei Müller", "Gasthaus zum Löwen"],
        floor=["Erdgeschoss", "1. Obergeschoss", "2. Obergeschoss", "Dachgeschoss"],),
    "fr": dict(
        districts=["Centre-Ville", "Vieux Quartier", "Saint-Michel", "Vauban",
                   "Les Quais", "Quartier de la Gare", "Saint-Pierre",
                   "Les Capucins"],
        streets=[("Rue {}", ["de la Paix", "Victor-Hugo", "de l'Église",
                             "des Écoles", "du Marché", "Pasteur", "Émile-Zola",
                             "de la République", "des Lilas", "du Château"]),
                 ("Avenue {}", ["Jean-Jaurès", "de la Gare", "Foch", "des Tilleuls"]),
                 ("Boulevard {}", ["Saint-Michel", "Haussmann", "Gambetta"]),
                 ("Place {}", ["de la Mairie", "du Général-de-Gaulle", "Bellecour"])],
        building="N° {}", named=["Hôtel de Ville", "Boulangerie Dupré",
                                 "Bureau de Poste", "Médiathèque", "Café de la Gare"],
        floor=["Rez-de-chaussée", "1er étage", "2e étage", "3e étage"],),
    "it": dict(
        districts=["Centro Storico", "Borgo", "San Lorenzo", "Santa Croce",
                   "Porta Nuova", "Borgo Vecchio", "Lungomare"],
        streets=[("Via {}", ["Roma", "Garibaldi", "Mazzini", "Dante", "Verdi",
                             "Cavour", "dei Mille", "XX Settembre", "della Libertà"]),
                 ("Corso {}", ["Vittorio Emanuele", "Italia", "Umberto I"]),
                 ("Piazza {}", ["del Duomo", "della Repubblica", "San Marco"]),
                 ("Vicolo {}", ["del Pozzo", "Stretto"])],
        building="Civico {}", named=["Municipio", "Trattoria da Gino",
                                     "Farmacia Centrale", "Biblioteca Civica"],
        floor=["Piano terra", "Primo piano", "Secondo piano", "Terzo piano"],),
    "es": dict(
        districts=["Casco Antiguo", "Centro", "San Juan", "La Merced",
                   "El Ensanche", "Barrio Alto", "Santa María"],
        streets=[("Calle {}", ["Mayor", "de Alcalá", "del Sol", "de la Paz",
                               "Real", "Nueva", "de Cervantes", "San Andrés",
                               "de los Reyes", "Ancha"]),
                 ("Avenida {}", ["de la Constitución", "de América", "del Puerto"]),
                 ("Plaza {}", ["de España", "Mayor", "de la Villa"]),
                 ("Paseo {}", ["del Prado", "de Gracia", "Marítimo"])],
        building="Número {}", named=["Ayuntamiento", "Mercado Central",
                                     "Biblioteca Municipal", "Panadería La Espiga"],
        floor=["Planta baja", "Primer piso", "Segundo piso", "Ático"],),
    "pt": dict(
        districts=["Centro Histórico", "Centro", "Vila Nova", "Boa Vista",
                   "Jardim América", "Santa Cecília", "São Bento"],
        streets=[("Rua {}", ["das Flores", "Augusta", "da Consolação", "do Comércio",
                             "São Bento", "da Liberdade", "Direita", "do Ouvidor",
                             "das Laranjeiras"]),
                 ("Avenida {}", ["Paulista", "Brasil", "da República", "Atlântica"]),
                 ("Travessa {}", ["do Carmo", "da Espera"]),
                 ("Praça {}", ["da Sé", "do Comércio", "XV de Novembro"])],
        building="Nº {}", named=["Câmara Municipal", "Padaria São João",
                                 "Mercado Municipal", "Igreja Matriz"],
        floor=["Térreo", "1º andar", "2º andar", "Cobertura"],),
    "pl": dict(
        districts=["Stare Miasto", "Śródmieście", "Nowe Miasto", "Zatorze",
                   "Osiedle Słoneczne", "Przedmieście"],
        streets=[("ulica {}", ["Floriańska", "Grodzka", "Długa", "Szeroka",
                               "Mickiewicza", "Słowackiego", "Kościuszki",
                               "Piłsudskiego", "Ogrodowa", "Źródlana"]),
                 ("aleja {}", ["Róż", "Jerozolimskie", "Solidarności"]),
                 ("plac {}", ["Zamkowy", "Wolności", "Nowy"])],
        building="nr {}", named=["Ratusz", "Poczta Główna", "Piekarnia Łukasz",
                                 "Biblioteka Miejska"],
        floor=["Parter", "I piętro", "II piętro", "III piętro"],),
    "sv": dict(
        districts=["Centrum", "Gamla staden", "Norr", "Söder", "Öster",
                   "Väster", "Hamnen"],
        streets=[("{}gatan", ["Stor", "Drottning", "Kyrko", "Skol", "Kungs",
                              "Hamn", "Torg", "Väster", "Öster", "Södra Förstads"]),
                 ("{}vägen", ["Björk", "Sjö", "Ängs", "Skogs"]),
                 ("{}torget", ["Stor", "Lilla", "Gustav Adolfs"])],
        building="Nr {}", named=["Rådhuset", "Stadsbiblioteket", "Konditori Ängel",
                                 "Posthuset"],
        floor=["Bottenvåning", "Våning 1", "Våning 2", "Vindsvåning"],),
    "nl": dict(
        districts=["Binnenstad", "Centrum", "Oost", "Noord", "Zuid", "West",
                   "Oude Haven"],
        streets=[("{}straat", ["Kerk", "Molen", "Dorps", "Hoofd", "School",
                               "Nieuwe", "Lange", "Korte"]),
                 ("{}gracht", ["Prinsen", "Keizers", "Heren", "Oude"]),
                 ("{}laan", ["Beuken", "Eiken", "Linden"]),
                 ("{}plein", ["Markt", "Stations"])],
        building="Nr. {}", named=["Stadhuis", "Bakkerij De Gouden Korenaar",
                                  "Openbare Bibliotheek"],
        floor=["Begane grond", "Eerste verdieping", "Tweede verdieping", "Zolder"],),
    "cs": dict(
        districts=["Staré Město", "Centrum", "Nové Město", "Předměstí",
                   "Zahrádky"],
        streets=[("{}", ["Národní", "Karlova", "Nerudova", "Husova", "Vodičkova",
                         "Štěpánská", "Žitná", "Dlouhá", "Celetná"]),
                 ("náměstí {}", ["Míru", "Svobody", "Jiřího z Poděbrad"])],
        building="č. p. {}", named=["Radnice", "Pošta", "Pekárna U Zlatého klasu"],
        floor=["Přízemí", "1. patro", "2. patro", "Podkroví"],),
    "tr": dict(
        districts=["Merkez", "Cumhuriyet Mahallesi", "Yenişehir", "Kale İçi",
                   "Çarşı"],
        streets=[("{} Caddesi", ["İstiklal", "Bağdat", "Atatürk", "Cumhuriyet",
                                 "Gazi", "Barbaros"]),
                 ("{} Sokak", ["Lale", "Gül", "Çınar", "Menekşe", "Papatya"])],
        building="No. {}", named=["Belediye Binası", "Pastane Güllüoğlu",
                                  "Halk Kütüphanesi"],
        floor=["Zemin Kat", "1. Kat", "2. Kat", "Çatı Katı"],),
    "el": dict(
        districts=["Κέντρο", "Παλιά Πόλη", "Λιμάνι", "Νέα Πόλη",
                   "Αγία Τριάδα"],
        streets=[("Οδός {}", ["Ερμού", "Αθηνάς", "Αιόλου", "Μητροπόλεως",
                              "Σταδίου", "Πανεπιστημίου", "Τσιμισκή", "Εγνατία"]),
                 ("Λεωφόρος {}", ["Αλεξάνδρας", "Συγγρού", "Κηφισίας", "Νίκης"]),
                 ("Πλατεία {}", ["Συντάγματος", "Αριστοτέλους", "Ομονοίας"])],
        building="Αρ. {}", named=["Δημαρχείο", "Ταχυδρομείο", "Φούρνος Γιάννης"],
        floor=["Ισόγειο", "1ος όροφος", "2ος όροφος", "Ρετιρέ"],),
    "ru": dict(
        districts=["Центральный", "Кировский", "Ленинский", "Советский",
                   "Октябрьский", "Вахитовский", "Приволжский"],
        streets=[("улица {}", ["Арбат", "Пушкина", "Лермонтова", "Гоголя",
                               "Садовая", "Кузнецкий Мост", "Малая Морская",
                               "Большая Конюшенная"]),
                 ("{} проспект", ["Невский", "Литейный", "Московский",
                                  "Ленинский", "Кутузовский"]),
                 ("{} переулок", ["Хлебный", "Столешников", "Кривоколенный"]),
                 ("площадь {}", ["Революции", "Восстания"])],
        building="дом {}", named=["Городская библиотека", "Почтамт",
                                  "Булочная № 1", "Дом культуры"],
        floor=["1-й этаж", "2-й этаж", "3-й этаж", "Мансарда"],),
    "uk": dict(
        districts=["Центральний", "Старе місто", "Подільський", "Слобідка"],
        streets=[("вулиця {}", ["Хрещатик", "Володимирська", "Сагайдачного",
                                "Франка", "Шевченка", "Дерибасівська"]),
                 ("{} бульвар", ["Тарасівський", "Французький", "Лесі Українки"]),
                 ("площа {}", ["Ринок", "Контрактова"])],
        building="буд. {}", named=["Ратуша", "Пошта", "Кав'ярня «Світ»"],
        floor=["1-й поверх", "2-й поверх", "3-й поверх", "Мансарда"],),
    "ja": dict(
        districts=["中央", "駅前", "本町", "旭町", "栄町", "緑町", "港町", "東町"],
        streets=[("{}丁目", ["一", "二", "三", "四", "五", "六", "七", "八"])],
        building="{}番", named=["市役所", "中央郵便局", "図書館", "喫茶店 さくら ☕"],
        floor=["1階", "2階", "3階", "屋上"],),
    "zh": dict(
        districts=["东城区", "西城区", "新区", "老城区"],
        streets=[("{}路", ["南京", "淮海", "长安", "中山", "人民", "解放", "北京",
                           "延安"]),
                 ("{}街", ["王府井大", "前门大", "东四"]),
                 ("{}胡同", ["南锣鼓巷", "烟袋斜", "菊儿"])],
        building="{}号", named=["图书馆", "邮局", "茶馆", "人民医院"],
        floor=["一楼", "二楼", "三楼", "顶楼"],),
    "ko": dict(
        districts=["중구", "동구", "서구", "남구"],
        streets=[("{}로", ["세종대", "테헤란", "을지", "퇴계", "중앙"]),
                 ("{}길", ["인사동", "삼청동", "가로수", "경리단"])],
        building="{}번지", named=["구청", "우체국", "도서관"],
        floor=["1층", "2층", "3층", "옥상"],),
    "ar": dict(
        districts=["Downtown", "Old Medina", "Corniche", "New Town",
                   "Souk Quarter", "Mellah"],
        streets=[("{} Street", ["Tahrir", "Al Azhar", "Qasr El Nil", "Talaat Harb",
                                "Mohammed V", "Sheikh Zayed"]),
                 ("شارع {}", ["التحرير", "الهرم", "الجمهورية", "النيل"])],
        building="No. {}", named=["Souk", "Grand Mosque", "Central Post Office",
                                  "Mint Tea House 🍵"],
        floor=["Ground Floor", "First Floor", "Second Floor", "Roof Terrace"],),
    "hi": dict(
        districts=["Civil Lines", "Old City", "Cantonment", "Model Town",
                   "Gandhi Nagar", "Sadar Bazaar"],
        streets=[("{} Road", ["MG", "Linking", "Brigade", "Residency", "Station",
                              "Hill", "Nehru"]),
                 ("{} Marg", ["Janpath", "Rajpath", "Tilak", "Gandhi"]),
                 ("{} Lane", ["Temple", "Bazaar", "Garden"])],
        building="No. {}", named=["Municipal Office", "Post Office",
                                  "Chai Stall 🫖", "Public Library"],
        floor=["Ground Floor", "First Floor", "Second Floor", "Terrace"],),
    "sw": dict(
        districts=["Old Town", "Town Centre", "Upper Hill", "Makadara",
                   "Industrial Area"],
        streets=[("{} Road", ["Moi", "Kenyatta", "Ngong", "Waiyaki", "Haile Selassie"]),
                 ("{} Avenue", ["Uhuru", "Mama Ngina", "Samora"]),
                 ("Mtaa wa {}", ["Jamhuri", "Uhuru", "Mnazi Mmoja"])],
        building="No. {}", named=["County Hall", "Post Office", "City Market"],
        floor=["Ground Floor", "First Floor", "Second Floor", "Rooftop"],),
}

# continent -> [(country, style, [(region, [city, ...]), ...]), ...]
WORLD = [
    ("Europe", [
        ("Switzerland", "de", [
            ("Canton of Zürich", ["Zürich", "Winterthur", "Uster"]),
            ("Canton of Bern", ["Bern", "Biel/Bienne", "Thun"]),
            ("Canton of Geneva", ["Genève", "Carouge"]),
            ("Graubünden", ["Chur", "Davos", "St. Moritz"]),
        ]),
        ("Germany", "de", [
            ("Bayern", ["München", "Nürnberg", "Würzburg", "Regensburg"]),
            ("Baden-Württemberg", ["Stuttgart", "Freiburg im Breisgau", "Tübingen"]),
            ("Nordrhein-Westfalen", ["Köln", "Düsseldorf", "Münster"]),
            ("Sachsen", ["Dresden", "Leipzig", "Görlitz"]),
        ]),
        ("Österreich", "de", [
            ("Wien", ["Wien"]),
            ("Tirol", ["Innsbruck", "Kitzbühel"]),
            ("Salzburg", ["Salzburg", "Hallein"]),
        ]),
        ("France", "fr", [
            ("Île-de-France", ["Paris", "Versailles", "Saint-Denis"]),
            ("Auvergne-Rhône-Alpes", ["Lyon", "Grenoble", "Chambéry"]),
            ("Provence-Alpes-Côte d'Azur", ["Marseille", "Nice", "Aix-en-Provence"]),
            ("Nouvelle-Aquitaine", ["Bordeaux", "Poitiers"]),
        ]),
        ("Italia", "it", [
            ("Lombardia", ["Milano", "Bergamo", "Como"]),
            ("Toscana", ["Firenze", "Siena", "Pisa"]),
            ("Lazio", ["Roma", "Viterbo"]),
        ]),
        ("España", "es", [
            ("Comunidad de Madrid", ["Madrid", "Alcalá de Henares"]),
            ("Cataluña", ["Barcelona", "Girona", "Tarragona"]),
            ("Andalucía", ["Sevilla", "Málaga", "Córdoba", "Granada"]),
            ("Comunidad Valenciana", ["València", "Alicante"]),
        ]),
        ("Portugal", "pt", [
            ("Lisboa", ["Lisboa", "Sintra", "Cascais"]),
            ("Norte", ["Porto", "Braga", "Guimarães"]),
        ]),
        ("Polska", "pl", [
            ("Małopolskie", ["Kraków", "Tarnów", "Zakopane"]),
            ("Mazowieckie", ["Warszawa", "Płock"]),
            ("Pomorskie", ["Gdańsk", "Gdynia", "Sopot"]),
            ("Dolnośląskie", ["Wrocław", "Wałbrzych"]),
        ]),
        ("Sverige", "sv", [
            ("Skåne", ["Malmö", "Lund", "Helsingborg"]),
            ("Stockholms län", ["Stockholm", "Södertälje"]),
            ("Västra Götaland", ["Göteborg", "Borås"]),
        ]),
        ("Nederland", "nl", [
            ("Noord-Holland", ["Amsterdam", "Haarlem"]),
            ("Zuid-Holland", ["Rotterdam", "Den Haag", "Leiden"]),
            ("Utrecht", ["Utrecht"]),
        ]),
        ("Česko", "cs", [
            ("Praha", ["Praha"]),
            ("Jihomoravský kraj", ["Brno", "Znojmo"]),
            ("Jihočeský kraj", ["České Budějovice", "Český Krumlov"]),
        ]),
        ("Ελλάδα", "el", [
            ("Αττική", ["Αθήνα", "Πειραιάς"]),
            ("Κεντρική Μακεδονία", ["Θεσσαλονίκη"]),
            ("Κρήτη", ["Ηράκλειο", "Χανιά"]),
        ]),
        ("Россия", "ru", [
            ("Москва", ["Москва"]),
            ("Санкт-Петербург", ["Санкт-Петербург"]),
            ("Татарстан", ["Казань"]),
        ]),
        ("Україна", "uk", [
            ("Київ", ["Київ"]),
            ("Львівська область", ["Львів"]),
            ("Одеська область", ["Одеса"]),
        ]),
        ("United Kingdom", "en", [
            ("England", ["London", "Manchester", "Bristol", "York"]),
            ("Scotland", ["Edinburgh", "Glasgow"]),
            ("Wales", ["Cardiff", "Swansea"]),
        ]),
    ]),
    ("Asia", [
        ("日本", "ja", [
            ("東京都", ["東京", "八王子"]),
            ("大阪府", ["大阪", "堺"]),
            ("京都府", ["京都"]),
            ("福岡県", ["福岡", "北九州"]),
        ]),
        ("中国", "zh", [
            ("北京市", ["北京"]),
            ("上海市", ["上海"]),
            ("广东省", ["广州", "深圳"]),
        ]),
        ("대한민국", "ko", [
            ("서울특별시", ["서울"]),
            ("부산광역시", ["부산"]),
        ]),
        ("India", "hi", [
            ("Maharashtra", ["Mumbai", "Pune"]),
            ("Karnataka", ["Bengaluru", "Mysuru"]),
            ("Delhi", ["New Delhi"]),
            ("West Bengal", ["Kolkata"]),
        ]),
        ("Türkiye", "tr", [
            ("İstanbul", ["İstanbul"]),
            ("Ankara", ["Ankara"]),
            ("İzmir", ["İzmir"]),
        ]),
        ("United Arab Emirates", "ar", [
            ("Dubai", ["Dubai"]),
            ("Abu Dhabi", ["Abu Dhabi", "Al Ain"]),
        ]),
    ]),
    ("Africa", [
        ("Egypt", "ar", [
            ("Cairo Governorate", ["Cairo"]),
            ("Alexandria Governorate", ["Alexandria"]),
        ]),
        ("Morocco", "ar", [
            ("Marrakesh-Safi", ["Marrakesh", "Essaouira"]),
            ("Fès-Meknès", ["Fès", "Meknès"]),
        ]),
        ("Kenya", "sw", [
            ("Nairobi County", ["Nairobi"]),
            ("Mombasa County", ["Mombasa"]),
        ]),
        ("Tanzania", "sw", [
            ("Dar es Salaam Region", ["Dar es Salaam"]),
            ("Zanzibar", ["Zanzibar City"]),
        ]),
        ("Sénégal", "fr", [
            ("Dakar", ["Dakar", "Rufisque"]),
            ("Saint-Louis", ["Saint-Louis"]),
        ]),
        ("Côte d'Ivoire", "fr", [
            ("Abidjan", ["Abidjan"]),
            ("Yamoussoukro", ["Yamoussoukro"]),
        ]),
    ]),
    ("North America", [
        ("Canada", "us", [
            ("Ontario", ["Toronto", "Ottawa"]),
            ("British Columbia", ["Vancouver", "Victoria"]),
        ]),
        ("Québec (Canada)", "fr", [
            ("Montréal", ["Montréal"]),
            ("Capitale-Nationale", ["Québec"]),
        ]),
        ("United States", "us", [
            ("California", ["San Francisco", "Los Angeles", "San José"]),
            ("New York", ["New York City", "Buffalo"]),
            ("Texas", ["Austin", "Houston", "El Paso"]),
            ("Washington", ["Seattle", "Spokane"]),
        ]),
        ("México", "es", [
            ("Ciudad de México", ["Ciudad de México"]),
            ("Jalisco", ["Guadalajara", "Puerto Vallarta"]),
            ("Yucatán", ["Mérida"]),
        ]),
    ]),
    ("South America", [
        ("Brasil", "pt", [
            ("São Paulo", ["São Paulo", "Campinas", "Santos"]),
            ("Rio de Janeiro", ["Rio de Janeiro", "Niterói"]),
            ("Minas Gerais", ["Belo Horizonte", "Ouro Preto"]),
        ]),
        ("Argentina", "es", [
            ("Buenos Aires", ["Buenos Aires", "La Plata"]),
            ("Córdoba", ["Córdoba"]),
        ]),
        ("Perú", "es", [
            ("Lima", ["Lima"]),
            ("Cusco", ["Cusco"]),
        ]),
        ("Colombia", "es", [
            ("Bogotá D.C.", ["Bogotá"]),
            ("Antioquia", ["Medellín"]),
        ]),
    ]),
    ("Oceania", [
        ("Australia", "en", [
            ("New South Wales", ["Sydney", "Newcastle"]),
            ("Victoria", ["Melbourne", "Geelong"]),
            ("Queensland", ["Brisbane"]),
        ]),
        ("New Zealand / Aotearoa", "en", [
            ("Auckland", ["Auckland"]),
            ("Wellington", ["Wellington"]),
            ("Canterbury", ["Christchurch"]),
        ]),
    ]),
    ("Antarctica 🐧", [
        ("Research Stations", "en", [
            ("Ross Dependency", ["McMurdo Station", "Scott Base"]),
        ]),
    ]),
]

# Districts of the bigger cities, so that each lies in the city it belongs to;
# other cities draw from their country style's more general names.
CITY_DISTRICTS = {
    "Zürich": ["Altstadt", "Seefeld", "Wiedikon", "Oerlikon", "Enge"],
    "München": ["Altstadt", "Schwabing", "Maxvorstadt", "Haidhausen", "Giesing"],
    "Köln": ["Altstadt-Nord", "Ehrenfeld", "Deutz", "Nippes"],
    "Wien": ["Innere Stadt", "Leopoldstadt", "Landstraße", "Josefstadt", "Wieden"],
    "Paris": ["Le Marais", "Saint-Germain-des-Prés", "Belleville", "Montmartre",
              "Les Halles", "Quartier Latin"],
    "Lyon": ["La Croix-Rousse", "Presqu'île", "Les Brotteaux", "Vieux Lyon"],
    "Bordeaux": ["Les Chartrons", "La Bastide", "Saint-Pierre"],
    "Marseille": ["Le Panier", "Vieux-Port", "La Joliette"],
    "Milano": ["Brera", "Navigli", "Porta Nuova", "Isola"],
    "Firenze": ["Oltrarno", "Santa Croce", "San Lorenzo", "San Niccolò"],
    "Roma": ["Trastevere", "Prati", "Monti", "Testaccio"],
    "Madrid": ["Salamanca", "Chamberí", "La Latina", "Malasaña", "Lavapiés"],
    "Barcelona": ["El Born", "Gràcia", "Eixample", "Barceloneta"],
    "Sevilla": ["Triana", "Santa Cruz", "La Macarena"],
    "València": ["El Carmen", "Ruzafa", "El Cabanyal"],
    "Lisboa": ["Alfama", "Baixa", "Chiado", "Bairro Alto", "Belém"],
    "Porto": ["Ribeira", "Boavista", "Cedofeita"],
    "Kraków": ["Stare Miasto", "Kazimierz", "Podgórze", "Nowa Huta"],
    "Warszawa": ["Śródmieście", "Mokotów", "Żoliborz", "Praga-Północ", "Wola"],
    "Gdańsk": ["Główne Miasto", "Oliwa", "Wrzeszcz"],
    "Malmö": ["Gamla staden", "Västra Hamnen", "Möllevången", "Limhamn"],
    "Stockholm": ["Gamla stan", "Södermalm", "Östermalm", "Kungsholmen", "Vasastan"],
    "Göteborg": ["Haga", "Majorna", "Lindholmen", "Linnéstaden"],
    "Amsterdam": ["Jordaan", "De Pijp", "Oud-West", "Grachtengordel"],
    "Rotterdam": ["Kralingen", "Delfshaven", "Kop van Zuid"],
    "Utrecht": ["Binnenstad", "Lombok", "Wittevrouwen"],
    "Praha": ["Staré Město", "Malá Strana", "Vinohrady", "Žižkov", "Karlín"],
    "Brno": ["Brno-střed", "Královo Pole", "Žabovřesky"],
    "Αθήνα": ["Πλάκα", "Κολωνάκι", "Μοναστηράκι", "Εξάρχεια", "Κουκάκι"],
    "Θεσσαλονίκη": ["Άνω Πόλη", "Λαδάδικα", "Καλαμαριά"],
    "Москва": ["Арбат", "Замоскворечье", "Тверской", "Басманный", "Хамовники"],
    "Санкт-Петербург": ["Адмиралтейский", "Василеостровский", "Петроградский",
                        "Центральный"],
    "Київ": ["Поділ", "Печерськ", "Оболонь", "Шевченківський"],
    "Львів": ["Галицький", "Личаківський", "Франківський"],
    "Одеса": ["Приморський", "Молдаванка", "Аркадія"],
    "London": ["Westminster", "Camden", "Southwark", "Islington", "Greenwich"],
    "Edinburgh": ["Old Town", "New Town", "Leith", "Stockbridge"],
    "東京": ["渋谷", "新宿", "銀座", "浅草", "上野", "池袋"],
    "大阪": ["梅田", "難波", "中之島", "天王寺"],
    "京都": ["祇園", "伏見", "嵐山", "西陣"],
    "福岡": ["天神", "博多", "中洲"],
    "北京": ["东城区", "西城区", "朝阳区", "海淀区"],
    "上海": ["黄浦区", "徐汇区", "静安区", "浦东新区"],
    "广州": ["天河区", "越秀区", "荔湾区"],
    "深圳": ["福田区", "南山区", "罗湖区"],
    "서울": ["종로구", "중구", "강남구", "마포구", "용산구"],
    "부산": ["해운대구", "부산진구", "중구"],
    "Mumbai": ["Colaba", "Bandra", "Fort", "Andheri"],
    "Bengaluru": ["Koramangala", "Indiranagar", "Jayanagar", "Malleshwaram"],
    "New Delhi": ["Connaught Place", "Chandni Chowk", "Karol Bagh", "Hauz Khas"],
    "Kolkata": ["Salt Lake", "Park Street", "College Street"],
    "İstanbul": ["Beyoğlu", "Kadıköy", "Üsküdar", "Beşiktaş", "Fatih"],
    "Ankara": ["Çankaya", "Keçiören", "Ulus"],
    "İzmir": ["Konak", "Karşıyaka", "Bornova", "Alsancak"],
    "Dubai": ["Deira", "Bur Dubai", "Jumeirah", "Al Karama"],
    "Cairo": ["Zamalek", "Garden City", "Heliopolis", "Maadi"],
    "Marrakesh": ["Medina", "Guéliz", "Hivernage", "Mellah"],
    "Nairobi": ["Westlands", "Kilimani", "Karen", "Gigiri"],
    "Dar es Salaam": ["Kariakoo", "Msasani", "Upanga"],
    "Zanzibar City": ["Stone Town", "Malindi", "Ng'ambo"],
    "Dakar": ["Plateau", "Médina", "Almadies"],
    "Montréal": ["Vieux-Montréal", "Le Plateau-Mont-Royal", "Mile End"],
    "Toronto": ["Downtown", "Kensington Market", "The Annex", "Distillery District"],
    "New York City": ["Manhattan", "Brooklyn", "Queens", "The Bronx", "Harlem"],
    "San Francisco": ["Mission District", "Nob Hill", "Chinatown", "Haight-Ashbury"],
    "Seattle": ["Capitol Hill", "Ballard", "Fremont", "Pioneer Square"],
    "Ciudad de México": ["Coyoacán", "Roma Norte", "Condesa", "Centro Histórico"],
    "São Paulo": ["Bela Vista", "Pinheiros", "Vila Madalena", "Liberdade", "Mooca"],
    "Rio de Janeiro": ["Copacabana", "Ipanema", "Botafogo", "Lapa", "Santa Teresa"],
    "Buenos Aires": ["San Telmo", "Palermo", "La Boca", "Recoleta"],
    "Lima": ["Miraflores", "Barranco", "San Isidro"],
    "Bogotá": ["La Candelaria", "Chapinero", "Usaquén"],
    "Medellín": ["El Poblado", "Laureles", "Envigado"],
    "Sydney": ["The Rocks", "Surry Hills", "Bondi", "Newtown"],
    "Melbourne": ["Fitzroy", "St Kilda", "Carlton", "Southbank"],
    "Auckland": ["Ponsonby", "Parnell", "Devonport"],
}

EMOJI_LANDMARKS = ["Pizzeria 🍕", "Bike Repair 🚲", "Bookshop 📚", "Flower Stall 🌷",
                   "Corner Café ☕", "Ice Cream Parlour 🍦", "Community Garden 🌳"]


def street_names(style, rng, count):
    """count distinct street names built from the style's patterns."""
    every = [pattern.format(part) for pattern, parts in style["streets"]
             for part in parts]
    return rng.sample(every, count)


def building_nodes(style, rng):
    """Buildings on one street; a few have their floors below them."""
    out = []
    number = rng.between(1, 6)
    for _ in range(rng.between(1, 3)):
        out.append((style["building"].format(number), []))
        number += rng.between(1, 9)
    roll = rng.below(20)
    if roll < 2:
        out.insert(rng.below(len(out) + 1), (rng.pick(style["named"]), []))
    elif roll == 2:
        out.insert(rng.below(len(out) + 1), (rng.pick(EMOJI_LANDMARKS), []))
    # Every few streets one building is listed floor by floor (level 8).
    if rng.below(5) == 0:
        i = rng.below(len(out))
        floors = style["floor"][:rng.between(2, 4)]
        out[i] = (out[i][0], floors)
    return out


def multilevels_tree():
    rng = Rng(20240611)
    continents = []
    for continent, countries in WORLD:
        country_nodes = []
        for country, style_key, regions in countries:
            style = STYLES[style_key]
            region_nodes = []
            for region, cities in regions:
                city_nodes = []
                for city in cities:
                    # The first city of a region (its capital or largest) gets more.
                    big = city == cities[0]
                    n_districts = rng.between(2, 3) if big else rng.between(1, 2)
                    pool = CITY_DISTRICTS.get(city, style["districts"])
                    districts = rng.sample(pool, n_districts)
                    district_nodes = []
                    for district in districts:
                        n_streets = rng.between(2, 3) if big else rng.between(1, 2)
                        streets = street_names(style, rng, n_streets)
                        street_nodes = []
                        for street in streets:
                            street_nodes.append(
                                (street, building_nodes(style, rng)))
                        district_nodes.append((district, street_nodes))
                    city_nodes.append((city, district_nodes))
                region_nodes.append((region, city_nodes))
            country_nodes.append((country, region_nodes))
        continents.append((continent, country_nodes))
    return [("World", continents)]


# --------------------------------------------------------------------------

def main():
    outputs = [
        ("TVToolPalette.txt", flatten(PALETTE)),
        ("TVMultiLevels.txt", flatten(multilevels_tree())),
    ]
    for name, items in outputs:
        path = os.path.join(HERE, name)
        write_outline(path, items)
        depth = max(d for d, _ in items)
        print("%s: %d items, %d levels (deepest level %d)"
              % (os.path.relpath(path), len(items), depth + 1, depth))
    return 0


if __name__ == "__main__":
    sys.exit(main())
