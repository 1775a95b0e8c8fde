// The sections of the help, searched in the page itself.
var SECTIONS = [
{
"t": "How do I ...? – Connect the reader",
"u": "how-do-i.html#first",
"x": "Plug the logger reader into the computer and look under Options › COM Port which serial port it is on. The program remembers a port as \"COM n \" and shows the port in use in the status bar. When the port cannot be opened because you lack the rights, the message names the device and the group that owns it: ask your administrator to add you to that group (often dialout ), then log in again."
},
{
"t": "How do I ...? – Prepare a logger for a trip",
"u": "how-do-i.html#prepare",
"x": "Insert the logger and choose Program › Reuse Logger if it still holds an old trip; you are offered to read and save that trip first. Choose Program › Parameters , set the sample period, start delay, limits and user data (or load a named parameter set ) and press OK . Choose Program › Start Logger . The logger starts at once, after its start delay, or at the date and time you set."
},
{
"t": "How do I ...? – Read a logger after a trip",
"u": "how-do-i.html#read",
"x": "Insert the logger and press Alt + R ( File › Read Logger ). The trip opens in a data window: look at its Summary , Graph , Statistics and Values tabs. Press Ctrl + S to save it as a Kelvanorix data file (.kvx)."
},
{
"t": "How do I ...? – Pass a trip on",
"u": "how-do-i.html#share",
"x": "Print the report or save it as a PDF file. E-mail the data file, the PDF report or both. Export the values as text or copy them to a spreadsheet. Save the file to the web store."
},
{
"t": "How do I ...? – Handle many loggers",
"u": "how-do-i.html#many",
"x": "The automatic mode reads, saves, reports, re-uses, programs and starts one logger after another with the actions you choose once."
},
{
"t": "The main window – What you see",
"u": "main-window.html#overview",
"x": "Each trip opens in its own data window inside the main window. The status bar shows the program version, the date, time, values and sample number under the mouse on a graph, the serial port in use and, on the right, the information panel where short notices appear for a few seconds."
},
{
"t": "The main window – File menu",
"u": "main-window.html#file-menu",
"x": "Query Logger ( Space ) and Read Logger ( Alt+R ): identify or read the logger in the reader. Open File , Open Recent , Save File ( Ctrl+S ), Save File As , Close File , Close All and Delete File : data files . Save to PDF and Print : reports . Add Comment and Edit Comments : comments on the graph . Email : send files ; Copy to Excel , Export and Export All : export . Exit Kelvanorix ( Alt+X )."
},
{
"t": "The main window – Program menu",
"u": "main-window.html#program-menu",
"x": "Parameters : program the logger for its next trip. Start Logger , Stop Logger , Reuse Logger : change the logger's mode . Auto Mode : process one logger after another ."
},
{
"t": "The main window – View menu",
"u": "main-window.html#view-menu",
"x": "Summary , Graph , Statistics , Values : the tab the active data window shows. Go To , Zoom , Set as Start Sample ( F7 ), Set as End Sample ( F8 ): move through the graph . Cascade , Tile Vertically , Tile Horizontally and the window list: arrange the data windows. Info ( Ctrl+I ): the information pane."
},
{
"t": "The main window – Units",
"u": "main-window.html#units",
"x": "View › Units ( Ctrl+U ) switches every data window between Celsius and Fahrenheit; the menu item shows the unit in use. Files keep their values; only the display changes."
},
{
"t": "The main window – Channels shown",
"u": "main-window.html#channels",
"x": "For loggers that record two quantities, View › Temperature , Humidity , Temperature and Humidity , Temperature 2 and Temperature and Temperature 2 choose what the graph and values show. Only the choices the trip's logging mode offers are enabled."
},
{
"t": "The main window – Arranging data windows",
"u": "main-window.html#windows",
"x": "Cascade stacks the data windows with their captions visible; Tile Vertically and Tile Horizontally share the free area between them. The window list at the end of the View menu brings one to the front."
},
{
"t": "The main window – Toolbars",
"u": "main-window.html#toolbars",
"x": "View › Toolbars shows or hides the File, Program, Copy, Graph and Go to Sample toolbars. Unlocked toolbars can be dragged to another edge or floated; the layout is kept for the next start."
},
{
"t": "The main window – Go to Sample toolbar",
"u": "main-window.html#goto-toolbar",
"x": "Type a sample number and press Enter (or the button) to move the active graph's cursor there; Esc empties the box. Ctrl+G opens the toolbar. A text that is not a whole number is refused in the information panel."
},
{
"t": "The main window – Information pane",
"u": "main-window.html#info-pane",
"x": "The pane on the right holds the Email Queue (the e-mails waiting to be sent ), the Event Log (what the program did, newest first, with the details of the selected event) and the Startup Log of this run. Show or hide it with View › Info ."
},
{
"t": "The main window – Right-click menu",
"u": "main-window.html#popup",
"x": "Right-clicking the free area of the main window offers Query Logger , Open File and Exit Kelvanorix . You can also drop data files on the main window to open them."
},
{
"t": "The main window – Leaving the program",
"u": "main-window.html#exit",
"x": "File › Exit Kelvanorix ( Alt+X ) asks \"Do you wish to exit Kelvanorix?\" unless you ticked \"Don't ask me this again.\" Trips that are not saved are offered for saving, and e-mails or uploads that are being sent are given up to a minute to finish. Queued work stays queued for the next start."
},
{
"t": "The main window – Kelvanorix is already running",
"u": "main-window.html#already-running",
"x": "Only one Kelvanorix runs for each user. Starting it again brings the running one to the front; files named on the command line or opened from the file manager are handed to it and open there."
},
{
"t": "Using help – Help menu",
"u": "help.html#menu",
"x": "Contents : the list of topics . Index : topics by keyword . Search : find words in the help. How do I ...? and Common Problems : everyday tasks and their usual hitches . About Kelvanorix : version and installation ."
},
{
"t": "Using help – Help as PDF",
"u": "help.html#pdf",
"x": "Help › Help as PDF opens the printable manual in your PDF viewer. \"Unable to open PDF help file\" means the manual is not installed or no program is set up to open PDF files."
},
{
"t": "Using help – Help on the Web",
"u": "help.html#web",
"x": "Help › Help on the Web opens the maker's online help in your browser. \"Unable to open browser help file\" means no web browser is set up as the desktop's default."
},
{
"t": "Using help – Help in your language",
"u": "help.html#language",
"x": "Help is installed per language. When the help of the language you chose is missing, English help is used and you are told so once. When no help is installed at all, \"No Kelvanorix help file was found\" is shown once and the program runs on without it; reinstalling the program brings the help back."
},
{
"t": "About Kelvanorix – The about box",
"u": "about.html#about",
"x": "The contact lines open your mail program or your browser. When you ask for support, quote the version and the settings file shown here."
},
{
"t": "About Kelvanorix – The start-up picture",
"u": "about.html#splash",
"x": "While the program starts it shows its name, version and distributor. It closes by itself once the main window is ready."
},
{
"t": "Query and read a logger – Query Logger",
"u": "logger-query-read.html#query",
"x": "File › Query Logger ( Space ) identifies the logger and shows on the Summary of a data window what it is, its mode, its programming, its battery and calibration and, when asked for, a current reading of each quantity it logs. Nothing is read from its memory."
},
{
"t": "Query and read a logger – Read Logger",
"u": "logger-query-read.html#read",
"x": "File › Read Logger ( Alt+R ) reads the samples the logger recorded into a data window: an empty one, one showing a query, or one holding an earlier read (you are asked first when that one is not saved). A logger can be read while it is logging or after it stopped; a logger still in Ready or Start delay mode has nothing to read and you are told its mode."
},
{
"t": "Query and read a logger – When reading fails",
"u": "logger-query-read.html#read-errors",
"x": "\"Error reading logger\" and \"Error reading conversion results\": the exchange with the logger was interrupted. Check that the logger sits well in the reader and try again. \"Logger ... is currently in ... mode and cannot be read\": the logger has not recorded a trip yet."
},
{
"t": "Reaching the logger – Unable to open the port",
"u": "logger-connection.html#port",
"x": "\"Unable to open COM n \": the port does not exist, another program uses it, or you may not open it. Check the port under Options › COM Port ; when the message names a device and its group, you need to be a member of that group."
},
{
"t": "Reaching the logger – Logger interface not found",
"u": "logger-connection.html#interface",
"x": "The program's link to the loggers could not be set up. Restart the program; if it persists, send a diagnostics report ."
},
{
"t": "Reaching the logger – No response from logger",
"u": "logger-connection.html#no-response",
"x": "The port opened but no logger answered. Check that the logger is inserted the right way, that the reader is plugged in and that the right port is chosen."
},
{
"t": "Reaching the logger – Error identifying logger",
"u": "logger-connection.html#identify",
"x": "Something answered but could not be identified as a Jov, Orvo or Pavo logger. Re-seat the logger and try again."
},
{
"t": "Reaching the logger – Error accessing logger information",
"u": "logger-connection.html#information",
"x": "The logger was identified but its information could not be read completely. Try again; repeated failures point to a fault in the logger."
},
{
"t": "Reaching the logger – Error reading logger mode",
"u": "logger-connection.html#mode",
"x": "The logger's mode (Ready, Start delay, Logging, Stopped) could not be read. Try again."
},
{
"t": "Start, stop and re-use a logger – Start Logger",
"u": "logger-start-stop-reuse.html#start",
"x": "Program › Start Logger starts a Ready logger with the parameters it was programmed with: at once, after its start delay, or at its start date and time. \"Error starting logger\" means the command did not reach the logger; try again."
},
{
"t": "Start, stop and re-use a logger – Stop Logger",
"u": "logger-start-stop-reuse.html#stop",
"x": "Program › Stop Logger ends the recording of a logging logger; its trip stays in its memory to be read. A logger protected by a passphrase asks for it first."
},
{
"t": "Start, stop and re-use a logger – Reuse Logger",
"u": "logger-start-stop-reuse.html#reuse",
"x": "Program › Reuse Logger prepares a stopped logger for its next trip and clears its recorded data. When the data has not been read recently you are asked whether to read and save it first. A logger that is still logging is stopped first."
},
{
"t": "Start, stop and re-use a logger – Unable to reuse logger",
"u": "logger-start-stop-reuse.html#reuse-refused",
"x": "\"Cannot reuse logger as logger is not Stopped\": a logger in Start delay has no trip yet; stop it first or program it again. \"Cannot reuse logger as logger is already reused and ready to program or start\": nothing to do; program or start it."
},
{
"t": "Battery and calibration checks – Battery",
"u": "logger-checks.html#battery",
"x": "A logger whose battery is exhausted should not be sent on a trip: you are warned and may cancel. A low battery is a warning only. Replace the battery or return the logger for service."
},
{
"t": "Battery and calibration checks – Calibration",
"u": "logger-checks.html#calibration",
"x": "A logger whose calibration period has expired is refused; one whose calibration is due soon gives a warning you may accept (you can switch this prompt off under Options › General). Have the logger recalibrated."
},
{
"t": "Battery and calibration checks – Temperatures outside the operating range",
"u": "logger-checks.html#range",
"x": "A logger that recorded temperatures outside its operating range should be returned to the maker for fault analysis before it is used again."
},
{
"t": "Logger parameters – The dialog",
"u": "parameters.html#dialog",
"x": "The dialog shows only what the logger's family supports. Load Defaults fills it from your default parameters (Options › Defaults); Save Defaults makes the current settings the defaults. The picture shows the logger and its case colour; a locked logger can be looked at but not changed."
},
{
"t": "Logger parameters – User data",
"u": "parameters.html#user-data",
"x": "Five lines of text stored in the logger and shown on its Summary and reports, for example the shipment or the owner. The fifth line may name the parameter set the settings came from."
},
{
"t": "Logger parameters – Sampling",
"u": "parameters.html#sampling",
"x": "The sample period sets how often the logger records; the dialog shows how long the logger can record at that period before its memory is full."
},
{
"t": "Logger parameters – Start",
"u": "parameters.html#start",
"x": "Start after a delay, or at a date and time. On an Orvo logger set to start at a date and time you are asked to confirm, since its parameters can no longer be reached once they are saved."
},
{
"t": "Logger parameters – Limits and alarms",
"u": "parameters.html#limits",
"x": "Upper and lower limits for each channel, the number of samples outside a limit before the alarm (the alarm delay) and the safe-range entry options. Limits must lie inside the logger's range less a margin of 5 degrees."
},
{
"t": "Logger parameters – Logger units",
"u": "parameters.html#units",
"x": "The temperature unit kept in Orvo and Pavo loggers: Celsius or Fahrenheit."
},
{
"t": "Logger parameters – Security",
"u": "parameters.html#security",
"x": "Enter a passphrase and its confirmation to protect the logger; the line below says what will happen to the logger's passphrase. Leave both empty to keep it unchanged; enter 0 in both to remove it."
},
{
"t": "Logger parameters – When the settings are refused",
"u": "parameters.html#validation",
"x": "\"Invalid sample period\", \"Sample period must be multiple of 2 seconds\", \"Invalid start delay\": the family's limits for period and delay. \"Start time and date has already passed\", \"... past calibration expiry date\": choose a later start, or an earlier one than the calibration expiry. \"Password is not verified\", \"Password and confirm are different\" or a passphrase message: see passphrases ."
},
{
"t": "Logger parameters – Logger not in ready mode",
"u": "parameters.html#not-ready",
"x": "Only a Ready logger can be programmed. Re-use a stopped logger first."
},
{
"t": "Logger parameters – Unable to update parameters in logger",
"u": "parameters.html#write",
"x": "Writing to the logger failed; nothing was changed in it. Try again."
},
{
"t": "Logger parameters – Parameter sets and designated-use loggers",
"u": "parameters.html#parameter-set",
"x": "When the logger's settings came from a parameter set and now differ from its file, you are asked whether to update the file as well (Yes), the logger only (No), or neither (Cancel). When the named set has no file on this computer you are offered to create one. A logger configured at the factory for a designated use is turned into a general-use logger when you write parameters to it; you are asked first. Names reserved for designated use cannot be written to a general-use logger: save the set under another name. A set configured to start at a date and time has that option switched off as a precaution when loaded for an Orvo logger."
},
{
"t": "Named parameter sets – Loading and saving sets",
"u": "parameter-sets.html#files",
"x": "In the parameters dialog, Save As stores the current settings as a set and the list loads one. The file dialogs open in your parameter-set folder."
},
{
"t": "Named parameter sets – When a set cannot be read or written",
"u": "parameter-sets.html#errors",
"x": "\"Unable to load parameter set\" and \"Unable to save parameter set\" name the set and the reason. A set file edited by hand or copied from a newer program may not be readable."
},
{
"t": "Passphrases – Enter Logger Passphrase",
"u": "passphrase.html#dialog",
"x": "Type the passphrase and press OK. Passphrases are case-sensitive; when Caps Lock is on you are warned. On the command line the passphrase is given with /PASSWORD."
},
{
"t": "Passphrases – Incorrect passphrase",
"u": "passphrase.html#refused",
"x": "\"Incorrect passphrase\" (or \"Incorrect command-line passphrase\") means the logger refused it; nothing was changed."
},
{
"t": "Passphrases – Choosing a passphrase",
"u": "passphrase.html#rules",
"x": "At most 32 characters, from the characters the logger accepts. Type it twice, in Passphrase and Confirm, when programming the logger."
},
{
"t": "Passphrases – Unable to open the dialog",
"u": "passphrase.html#dialog-error",
"x": "\"Unable to open passphrase dialog\", \"Unable to open parameters form\" or \"Unable to open options form\": the dialog could not be shown. Restart the program; if it persists, send a diagnostics report ."
},
{
"t": "Automatic mode – Using the automatic mode",
"u": "auto-mode.html#use",
"x": "Press Start , insert a logger, and follow the status line. The log lists every step; the lower status line shows the last error. Stop ends after the current step; Exit closes the window. Options opens the Auto Mode options ."
},
{
"t": "Automatic mode – Re-use without saving",
"u": "auto-mode.html#reuse",
"x": "When the actions re-use loggers without saving their data anywhere, you are asked once whether that is what you want, since the recorded data would be lost."
},
{
"t": "Data windows – Summary",
"u": "data-window.html#summary",
"x": "The logger, its state and current readings, its programming, calibration, limits, user data and counters."
},
{
"t": "Data windows – Graph",
"u": "data-window.html#graph",
"x": "The recorded values over time, with limits, markers and comments . See the graph ."
},
{
"t": "Data windows – Statistics",
"u": "data-window.html#statistics",
"x": "General statistics of the whole trip and of the range between the start and end samples, mean kinetic temperature (MKT), time-temperature values, growth and refrigeration index, rate of cooling and product integrity, as chosen under Options › Statistics."
},
{
"t": "Data windows – Values",
"u": "data-window.html#values",
"x": "The samples as text, one line per group of samples, coloured by limits, with marked samples flagged."
},
{
"t": "Data windows – Closing a data window",
"u": "data-window.html#close",
"x": "File › Close File ( Ctrl+F4 ) or View › Close closes the active window; Close All closes all of them."
},
{
"t": "Data windows – Data not yet saved",
"u": "data-window.html#unsaved",
"x": "Closing a window that holds a trip read from a logger and not yet saved asks \"Data read from logger has not yet been saved. Save first?\" Choose Yes to save, No to discard, Cancel to keep the window."
},
{
"t": "Data windows – Changes not yet saved",
"u": "data-window.html#edits",
"x": "Closing a file whose comments you changed asks whether to save the changes, unless you ticked \"Don't ask me this again.\""
},
{
"t": "The graph – Go To",
"u": "graph.html#goto",
"x": "Maximum ( F6 ) and Minimum ( F5 ): the highest or lowest value. Find Trace ( Ctrl+Home ): bring the trace back into view. First Sample ( Home ), Last Sample ( End ), Start Sample , End Sample . Next Marker ( Ctrl+N ), Previous Marker ( Shift+Ctrl+N ). Sample ( Ctrl+G ): a sample by number."
},
{
"t": "The graph – Zoom",
"u": "graph.html#zoom",
"x": "All ( F4 ): the whole trip. X+ , X− , Y+ , Y− : in or out along one axis. Between Start and End Samples ( F9 ). Zoom Window to Presets , Zoom all Windows to Presets , Assign Presets from Window : a view you keep (Options › Graph › Zoom and Presets). Zoom all Windows to this one ( F10 ): every graph shows the same time span."
},
{
"t": "The graph – Start and end samples",
"u": "graph.html#markers",
"x": "Set as Start Sample ( F7 ) and Set as End Sample ( F8 ) mark the part of the trip the statistics and reports look at. Set all windows start and end sample from this one ( Ctrl+F10 ) applies the same times to every data window."
},
{
"t": "The graph – Copy and select",
"u": "graph.html#copy",
"x": "Copy ( Ctrl+C ) puts the selected samples on the clipboard; Select All ( Ctrl+A ) selects the whole trip. Copy to Excel writes them to a spreadsheet."
},
{
"t": "The graph – Right-click menu",
"u": "graph.html#popup",
"x": "The data window's right-click menu offers the view tabs, Go To, Zoom, the start and end samples, comments, copying, reading the logger again and closing the window."
},
{
"t": "Comments on the graph – Adding and editing",
"u": "comments.html#add",
"x": "File › Add Comment places a new comment; double-click a comment on the graph, or use File › Edit Comments ( Ctrl+E ) for the list of all comments. In the comment dialog tick Date and Value to anchor the comment to a point of the trace; Locked keeps it from being dragged."
},
{
"t": "Comments on the graph – Deleting",
"u": "comments.html#delete",
"x": "Deleting asks \"Delete comment ...?\"; hold Ctrl to delete without asking, or choose All to delete every selected comment."
},
{
"t": "Data files – Opening files",
"u": "data-files.html#open",
"x": "File › Open File opens one or more files, each in its own data window; Open Recent lists the files you used last. You can also drop files on the main window, open them from your file manager, or name them on the command line ."
},
{
"t": "Data files – Saving",
"u": "data-files.html#save",
"x": "File › Save File ( Ctrl+S ) saves to the window's own file; a trip read from a logger, a web file or an older file asks for a name first, proposed from the naming rules under Options › File Saving. Save File As always asks."
},
{
"t": "Data files – Unable to save file",
"u": "data-files.html#save-failed",
"x": "The file could not be written, for example because the folder is read-only or the disk is full. The file that was there before is left as it was."
},
{
"t": "Data files – No data loaded",
"u": "data-files.html#no-data",
"x": "The active window holds no trip yet: query or read a logger, or open a file."
},
{
"t": "Data files – Folders that do not exist yet",
"u": "data-files.html#folders",
"x": "When the naming rules lead to a folder that does not exist, you are asked before it is created (Options › General › Prompt before creating folders). \"Unable to create folder\" means you may not write there."
},
{
"t": "Data files – Deleting files",
"u": "data-files.html#delete",
"x": "File › Delete File deletes the files you choose. \"Unable to delete file\" stops at the first file that cannot be deleted."
},
{
"t": "Data files – Files changed outside the program",
"u": "data-files.html#integrity",
"x": "When a file's digest does not match its content, the file may be damaged or changed after it was saved. A file signed with a key of its own is verified only when you enter that key under Options › File Saving › Digests. The file still opens, after the warning (which you can switch off). Older files carry a checksum instead; a failed checksum is reported as \"File may be damaged\"."
},
{
"t": "Printing and PDF reports – The report dialog",
"u": "printing.html#dialog",
"x": "Choose the pages: the current page, all, or a range; when printing also the copies and collation. Printer Setup chooses the printer; Print/PDF Options opens the report options . Page Up, Page Down and the mouse wheel move through the preview. Preview as PDF opens the report in your PDF viewer without saving it."
},
{
"t": "Printing and PDF reports – Save to PDF",
"u": "printing.html#pdf",
"x": "The PDF file name is proposed from the naming rules under Options › File Saving; you are asked before an existing file is replaced. The report can be opened at once after saving (Options › General)."
},
{
"t": "Printing and PDF reports – When a report fails",
"u": "printing.html#errors",
"x": "\"Error printing to PDF file\": the report could not be produced or written. \"Error creating PDF preview file\": the preview could not be written to the temporary folder. \"Unable to open PDF file\": no program is set up to open PDF files."
},
{
"t": "Export and copy – Export",
"u": "export.html#text",
"x": "File › Export writes the active trip as a text file, Export All every open trip, with the sections and separators chosen under Options › Export . \"Error writing file\" means the file could not be written."
},
{
"t": "Export and copy – Copy to Excel",
"u": "export.html#excel",
"x": "File › Copy to Excel writes the selected samples (or all) to a spreadsheet file and can open it. \"Unable to create spreadsheet file ... (file is probably open)\": close the file in your spreadsheet program first. \"Unable to open spreadsheet file\": no program is set up for spreadsheets."
},
{
"t": "E-mail – Sending",
"u": "email.html#send",
"x": "E-mails sent through the mail server are queued and sent in the background once a second; a failed attempt is retried later. The e-mail toolbar button sends data file and report together."
},
{
"t": "E-mail – The e-mail queue",
"u": "email.html#queue",
"x": "The Email Queue page of the information pane lists each e-mail with its times, attempts, state and result. Right-click a job to pause, resume or delete it. Queued e-mails are kept when the program ends and sent after the next start."
},
{
"t": "E-mail – When e-mailing fails",
"u": "email.html#errors",
"x": "\"Unable to save KVX file ... for emailing\": the attachment could not be written. A message from the mail route: check the server, account and security settings under SMTP Email Options and send a test e-mail from there."
},
{
"t": "Web store – Saving to the web store",
"u": "web.html#save",
"x": "The File toolbar saves the active trip's data file or PDF report to the web store. Uploads are queued and sent in the background; they are retried when the connection fails."
},
{
"t": "Web store – Opening web files",
"u": "web.html#open",
"x": "The web file dialog shows the store's folders and files; choose one and press Open . Data files open in a new data window, other files in the program your desktop uses for them. F5 reads the folder again."
},
{
"t": "Web store – When a web file cannot be opened",
"u": "web.html#errors",
"x": "\"Error loading web file\": the download failed; check the connection and try again. \"Unable to open web file\": the file arrived but no program is set up to open it."
},
{
"t": "Command line – Options",
"u": "command-line.html#options",
"x": "kelvanorix trip.kvx , /OPEN file : open files (masks such as *.kvx allowed). /SAVE [file] , /SAVEASPDF , /EXPORT [file] : save, write a PDF report of, or export what was opened. /STOP , /REUSE , /START , /DEFAULTS , /NPS name , /PASSWORD phrase : logger operations. /MINIMIZE , /TILEHORIZ , /TILEVERT , /EXIT : the window, and ending when done. /Settings file : use another settings file; /NoInstallWarning : no installation warning; /Kiosk : kiosk mode."
},
{
"t": "Command line – Command-line errors",
"u": "command-line.html#errors",
"x": "\"Unknown command option\" names an option the program does not know; the rest of the command line is ignored. When an action fails, its reason is shown and written to the start-up log. Only the first command-line error of a run is shown."
},
{
"t": "Options – The options dialog",
"u": "options.html#dialog",
"x": "Choose a page in the tree; Help opens the page about it. Font buttons open the font dialog for the text of the Summary, Statistics, Values and Graph."
},
{
"t": "Options – General",
"u": "options.html#general",
"x": "Which questions the program asks (before starting, stopping, re-using, exiting, overwriting files, creating folders ...), whether it queries the logger at start-up, and whether it reopens the files of the last run."
},
{
"t": "Options – COM Port",
"u": "options.html#com-port",
"x": "The serial port of the logger reader, and whether to look for the USB reader. A port you may not open is reported with the device and the group that owns it."
},
{
"t": "Options – Language",
"u": "options.html#language",
"x": "The language of the program's texts: the one of your desktop, or one of English, Spanish, French, Dutch, German, Portuguese, Italian and Swedish. Help follows the language when it is installed for it."
},
{
"t": "Options – System",
"u": "options.html#system",
"x": "Read-only: the folders and files the program uses (settings file, data, reports, e-mail and web files, temporary files, logs, help) and its command line. Right-click a path to open its folder. From here you can also send a diagnostics report ."
},
{
"t": "Options – Diagnostics and Advanced",
"u": "options.html#advanced",
"x": "Settings that are only needed when a representative of the maker asks for them: kiosk operation, serial-port timing and the file formats written."
},
{
"t": "Options – When a value is refused",
"u": "options.html#validation",
"x": "\"Invalid limit delay count\", \"Invalid upper/lower temperature limit\", \"Invalid upper/lower humidity limit\": see Defaults (limits) . \"Local/Web files digest key and confirm are different\": see Digests ."
},
{
"t": "Options: display – Summary",
"u": "options-display.html#summary",
"x": "Which lines the Summary tab shows and its font."
},
{
"t": "Options: display – Statistics",
"u": "options-display.html#statistics",
"x": "Which statistics are computed and shown, and their font."
},
{
"t": "Options: display – TTV",
"u": "options-display.html#ttv",
"x": "The temperature bands and periods of the time-temperature values table."
},
{
"t": "Options: display – Refrigeration Index",
"u": "options-display.html#ri",
"x": "The parameters of the refrigeration index and growth statistics."
},
{
"t": "Options: display – Rate of Cooling",
"u": "options-display.html#rate-of-cooling",
"x": "The temperatures and times of the rate-of-cooling and product-cooling alerts."
},
{
"t": "Options: display – Graph",
"u": "options-display.html#graph",
"x": "Colours, grid, limits, markers and comments on the graph, and its axis font."
},
{
"t": "Options: display – Zoom and Presets",
"u": "options-display.html#presets",
"x": "The view the Zoom to Presets commands give."
},
{
"t": "Options: display – Values",
"u": "options-display.html#values",
"x": "How many columns the Values tab shows, dates and day lines, colours by limits, and its font."
},
{
"t": "Options: display – View",
"u": "options-display.html#view",
"x": "What a data window shows when it opens and how the windows are arranged."
},
{
"t": "Options: display – Comment Labels",
"u": "options-display.html#comment-labels",
"x": "The ten labels of the data set's comment fields, at most 16 characters each."
},
{
"t": "Options: files – File Saving",
"u": "options-files.html#file-saving",
"x": "Folder and file-name templates for data files and PDF reports; a sample beside each template shows what it gives for a trip."
},
{
"t": "Options: files – Web Files",
"u": "options-files.html#web-files",
"x": "The same templates for files saved to the web store."
},
{
"t": "Options: files – Digests",
"u": "options-files.html#digests",
"x": "The keys that sign local and web data files, so that a change made outside the program shows when the file is opened. Type a key twice; at most 32 characters."
},
{
"t": "Options: files – Date Formatting",
"u": "options-files.html#date-formatting",
"x": "The time zone of dates shown and of dates in file names: local time, UTC or a chosen zone."
},
{
"t": "Options: files – Export",
"u": "options-files.html#export",
"x": "The sections, separators, quoting and extension of the text export."
},
{
"t": "Options: files – Copy to Clipboard, Excel",
"u": "options-files.html#copy-excel",
"x": "Whether Copy to Excel asks for a file name, asks before overwriting, opens the spreadsheet and includes dates."
},
{
"t": "Options: logging defaults and automatic mode – Defaults (logging)",
"u": "options-logging.html#defaults",
"x": "The sample period, start delay, logging mode, user data and other parameters that Load Defaults puts into the parameters dialog. They are kept in the parameter set \"Defaults\"."
},
{
"t": "Options: logging defaults and automatic mode – Defaults (limits)",
"u": "options-logging.html#limits",
"x": "The default limits and alarm delays of each channel. Temperatures must lie between −273.15 and 327.67 °C, humidities between −5 and 105 %, alarm delays between 0 and 255 samples."
},
{
"t": "Options: logging defaults and automatic mode – Auto Mode",
"u": "options-logging.html#auto-mode",
"x": "The actions of the automatic mode for each logger: stop, read, save the data file, save or print the report, e-mail, save to the web, re-use, load parameters (defaults or a parameter set) and start; and how long it waits for a logger."
},
{
"t": "Options: printing, e-mail and web – Print/PDF",
"u": "options-sharing.html#print-pdf",
"x": "What the report holds (summary, user data, statistics, values, comments, graph), its paper and orientation, and the sample range printed."
},
{
"t": "Options: printing, e-mail and web – Print Colours",
"u": "options-sharing.html#print-colours",
"x": "The colours of the report's texts and values."
},
{
"t": "Options: printing, e-mail and web – Headers and Footers",
"u": "options-sharing.html#headers-footers",
"x": "Six texts at the top and bottom of each report page; they may hold fields such as the date or page number."
},
{
"t": "Options: printing, e-mail and web – Email",
"u": "options-sharing.html#email",
"x": "Whether e-mails go through a mail server or your own mail program, the recipients, subject and message, and which files are attached."
},
{
"t": "Options: printing, e-mail and web – SMTP Email Options",
"u": "options-sharing.html#smtp",
"x": "The mail server, its port and security (None, SSL or TLS), the account and its password; and a button to send a test e-mail. The sender's state is shown live."
},
{
"t": "Options: printing, e-mail and web – Web",
"u": "options-sharing.html#web",
"x": "Your web store user name and password."
},
{
"t": "Options: printing, e-mail and web – Tracking",
"u": "options-sharing.html#tracking",
"x": "Which logger operations are reported to the web store as tracking transactions."
},
{
"t": "Options: printing, e-mail and web – Proxy Settings",
"u": "options-sharing.html#proxy",
"x": "A proxy server for web requests."
},
{
"t": "Options: printing, e-mail and web – Web Load and Save",
"u": "options-sharing.html#web-save",
"x": "Folders and formats for files saved to and loaded from the web store."
},
{
"t": "Settings file and installation – Installation not detected",
"u": "settings-file.html#not-installed",
"x": "A program that does not find its installation (for example one started from a build folder) warns once and keeps its settings in your data folder. Tick \"Don't tell me about this again.\" or install the program; the start-up option /NoInstallWarning turns the warning off."
},
{
"t": "Settings file and installation – Running from a network drive",
"u": "settings-file.html#network",
"x": "A program started from a network drive looks for a settings file beside it first, then in the shared and local data folders; it tells you which it uses and where it should be. When the program is also installed on this computer, the settings of that installation are used."
},
{
"t": "Settings file and installation – Unable to create the settings file",
"u": "settings-file.html#create",
"x": "The data folder cannot be written. Check that your home folder has space and that you may write in it."
},
{
"t": "Settings file and installation – Unable to read or update the settings file",
"u": "settings-file.html#read",
"x": "The file is damaged or cannot be read; the program runs on with default settings. When the file cannot be written, the disk may be full."
},
{
"t": "Common problems – The logger does not answer",
"u": "common-problems.html#no-logger",
"x": "Check the reader's port under Options › COM Port, re-seat the logger and try again. See reaching the logger ."
},
{
"t": "Common problems – The port may not be opened",
"u": "common-problems.html#permission",
"x": "The message names the serial device and its group. Ask your administrator to add your account to that group, then log in again."
},
{
"t": "Common problems – The logger asks for a passphrase",
"u": "common-problems.html#passphrase",
"x": "See passphrases ."
},
{
"t": "Common problems – A file will not save or open",
"u": "common-problems.html#files",
"x": "See data files ; a file changed outside the program opens after a warning."
},
{
"t": "Common problems – E-mails stay in the queue",
"u": "common-problems.html#email",
"x": "Check the e-mail queue and the server settings, and send a test e-mail from Options › SMTP Email Options."
},
{
"t": "Common problems – No help appears",
"u": "common-problems.html#help",
"x": "Help opens in your web browser; a browser must be set up as the desktop's default. When help is not installed you are told once at start."
},
{
"t": "Program errors and diagnostics reports – Program Error",
"u": "problem-reports.html#error",
"x": "The \"Program Error\" dialog appears after an unexpected error. Describe what you were doing, then Send Report , Save Report or Show Report ; Continue goes back to the program, Exit Program closes it."
},
{
"t": "Program errors and diagnostics reports – Diagnostics report",
"u": "problem-reports.html#diagnostics",
"x": "Options › System › Send Diagnostics Report collects the same files at any time, after you confirm."
},
{
"t": "Program errors and diagnostics reports – When a report cannot be sent or saved",
"u": "problem-reports.html#report-errors",
"x": "The report is kept in your error logs folder; send it later or attach the saved file to an e-mail yourself."
}
];

function searchHelp() {
  var words = document.getElementById("words").value.toLowerCase().split(/\s+/).filter(Boolean);
  var list = document.getElementById("results");
  list.textContent = "";
  if (!words.length) return;
  SECTIONS.forEach(function (s) {
    var text = (s.t + " " + s.x).toLowerCase();
    if (!words.every(function (w) { return text.indexOf(w) >= 0; })) return;
    var item = document.createElement("li");
    var link = document.createElement("a");
    link.href = s.u;
    link.textContent = s.t;
    item.appendChild(link);
    list.appendChild(item);
  });
  if (!list.firstChild) {
    var none = document.createElement("li");
    none.textContent = "Nothing found.";
    list.appendChild(none);
  }
}
document.addEventListener("DOMContentLoaded", function () {
  document.getElementById("words").addEventListener("input", searchHelp);
});
