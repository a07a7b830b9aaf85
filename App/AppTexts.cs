namespace KyvexApp
{
    // Every text constant of the app's scripts, by role: preference keys,
    // addresses, scene and event names, object names, statuses, messages and
    // log lines. The web service's keys must agree with the server; the scene
    // names with the build's scene list.
    public static class AppTexts
    {
        // Preference keys.
        public const string CatalogVersionKey = "catalogVersion";
        public const string DatabaseFileKey = "databaseFile";
        public const string TutorialSeenKey = "tutorialSeen";
        public const string ReturnToListKey = "returnToList";
        public const string SelectedEntryKey = "selectedEntry";
        public const string LabelTextKey = "labelText";

        // Local paths and URLs: the one separator of both.
        public const string PathSeparator = "/";
        public const string ThumbnailsFolder = "thumbnails";

        // The web service: http:// + address + /service, then a method's path.
        // The address is built in; the environment variable replaces it.
        public const string ServerAddress = "catalog.kyvex.example";
        public const string ServerAddressVariable = "KYVEX_APP_SERVER";
        public const string ServiceUrlPrefix = "http://";
        public const string ServiceUrlSuffix = "/service";
        public const string ProbePath = "/";

        // Sizes: a whole number and its unit, the largest unit for anything bigger.
        public static readonly string[] SizeUnits = { "B", "KB", "MB", "GB", "TB" };
        public const string SizeFormat = "{0} {1}";
        public const string DigestSeparator = "-";

        // The debug console.
        public const string ConsoleObjectName = "DebugConsole";
        public const string ConsoleLineBreak = "\n";
        public const string ShowConsoleVariable = "KYVEX_APP_SHOW_CONSOLE";

        // The catalog database.
        public const string LogDatabaseOpen = "Catalog database: ";
        public const string LogDatabaseMissing = "Catalog database missing: ";
        public const string LogDatabaseDamaged = "Catalog database damaged, to be downloaded again: ";
        public const string DatabaseNotSqlite = "the downloaded catalog is not an SQLite database: ";
        public const string DatabaseCutShort = "the downloaded catalog is cut short: ";
        public const string DatabaseUnusable = "the downloaded catalog lacks what the app reads: ";
        public const string LogDatabaseUnreadable = "Catalog database unreadable: ";
        public const string LogDatabaseRemoved = "Catalog database replaced, removed: ";

        // Start-up synchronisation: the JSON-RPC request and reply.
        public const string RequestVersionKey = "jsonrpc";
        public const string RequestVersionValue = "2.0";
        public const string RequestIdKey = "id";
        public const string RequestIdValue = "1";
        public const string RequestMethodKey = "method";
        public const string RequestParamsKey = "params";
        public const string RequestContentType = "application/json";
        public const string RequestMethod = "POST";
        public const string CatalogVersionPath = "/catalog-version";
        public const string CatalogVersionMethod = "getCatalogVersion";
        public const string ReplyResultKey = "result";
        public const string ReplyCatalogKey = "catalog";
        public const string ReplyUrlKey = "url";
        public const string ReplyVersionKey = "version";
        public const string ReplyStampKey = "stamp";
        public const string ReplyNoteKey = "note";

        // Start-up statuses, shown on the start screen under the app's tagline.
        public const string StartTagline = "Your printed pages, brought to life";
        public const string StatusChecking = "Checking the connection...";
        public const string StatusRequesting = "Asking for the latest catalog...";
        public const string StatusOffline =
            "No connection. Connect to the internet, then open the app again to get the latest catalog.";
        public const string StatusServiceFailed =
            "The catalog service is not available right now. Please open the app again later.";
        public const string StatusDownloadFailed =
            "The catalog could not be downloaded. Please open the app again later.";
        public const string StatusDownloadingDatabase = "Downloading the catalog...";
        public const string StatusUpToDate = "The catalog is up to date.";
        public const string StatusProgressPrefix = "Downloading: ";
        public const string StatusProgressSuffix = " %";
        public const string StatusFileDone = "Download complete.";
        public const string ErrorTitle = "Error";
        public const string ErrorText = "A download failed. Please try again later.";

        // Start-up log lines.
        public const string LogStatusFrame = "Status at frame ";
        public const string LogStatusText = ": ";
        public const string LogOffline = "The network is not reachable.";
        public const string LogOnline = "The network is reachable; asking for the catalog version.";
        public const string LogRequest = "Request to ";
        public const string LogReply = "Catalog version reply: ";
        public const string LogReplyUnusable = "The catalog version reply cannot be used.";
        public const string LogNewCatalog = "A newer catalog is there; downloading it.";
        public const string LogDatabaseProgress = "Catalog download: ";
        public const string LogDatabaseDone = "Catalog downloaded.";
        public const string LogDatabaseStored = "Catalog installed, version ";
        public const string LogThumbnails = "Checking the catalog thumbnails.";
        public const string LogThumbnailDone = "Thumbnail downloaded.";
        public const string LogThumbnailDamaged = "Thumbnail damaged, downloaded again: ";
        public const string LogFinish = "Start-up done.";
        public const string LogDownloadFailed = "Download failed: ";
        public const string LogPreferenceNotStored = "A preference was kept for this run only: ";

        // Downloads: the request and the reply's header.
        public const string DownloadManagerObjectName = "DownloadManager";
        public const string TextFetcherObjectName = "TextFetcher";
        public const string RequestPrefix = "GET ";
        public const string UrlEscapeFrom = " ";
        public const string UrlEscapeTo = "%20";
        public const string RequestMiddle = " HTTP/1.0\r\nHost: ";
        public const string RequestEnd = "\r\n\r\n";
        public const string HeaderLineEnd = "\n";
        public const string StatusLinePattern = @"^HTTP/[0-9]+\.[0-9]+ +([0-9]{3})";
        public const string ContentLengthPattern = @"^Content-Length:[ \t]*([0-9]+)[ \t]*$";
        public const string PartialFileSuffix = ".part";
        public const string LogDownloadRequest = "Request: ";
        public const string LogDownloadHeader = "Reply header: ";
        public const string LogDownloadTarget = "Downloading to ";
        public const string LogProgressStart = "Received ";
        public const string LogProgressMiddle = " of ";
        public const string LogProgressEnd = " bytes";
        public const string LogDoneFailed = "A download's completion failed: ";
        public const string LogErrorFailed = "A download's error handler failed: ";
        public const string RefusedUrl = "the URL holds control characters or is not absolute: ";
        public const string RefusedFileName = "the URL names no usable file: ";
        public const string RefusedDatabaseName = "the file would replace the catalog database: ";
        public const string RefusedStatus = "the server answered with status ";
        public const string MissingLength = "the reply has no Content-Length";
        public const string ConnectTimedOut = "the connection was not made in time: ";
        public const string TransferStalled = "no data arrived in time: ";
        public const string TransferTooLong = "the download took longer than its time limit: ";
        public const string ClosedEarly = "the connection ended after {0} of {1} bytes";

        // The catalog and content screens.
        public const string CatalogListObjectName = "CatalogList";
        public const string OpeningEntryText = "Opening the publication...";
        public const string LogCatalogRebuild = "Catalog list rebuilt for the key: ";
        public const string LogTileUnset = "A content tile has no item or no number label.";
        public const string LogPanelUnset = "A content panel has no item or no labels.";

        // The screens' own objects and captions (the content panel's buttons
        // share the download dialog's captions).
        public const string DeleteCaption = "Delete";
        public const string OpenCaption = "Open";
        public const string WebPageMarkText = "Web page \u203a";
        public const string ContentListHint = "Tap an item to open it.";
        public const string EmptyListHint = "This publication has no content yet.";
        public const string ListHintName = "Hint";
        public const string ScanHint = "Point the camera at a page's code to open it";
        public const string PublicationsHeading = "Your publications";
        public const string PageLabelPrefix = "Page";
        public const string SwipeHint = "Swipe to go on";
        public const string TutorialFinishCaption = "Start";
        public const string TutorialTitle = "How it works";
        public static readonly string[] TutorialHeadings = { "Welcome", "Scan a page", "Download once" };
        public static readonly string[] TutorialBodies =
        {
            "Kyvex brings the pages of your\\npublications to life.",
            "Point the camera at a page\\nor at its code.",
            "Content you download stays\\non your device.",
        };

        // The web page screen. Only pages of these schemes are shown.
        public static readonly string[] WebSchemes = { "http", "https" };
        public const string WebLoadingText = "Loading the page...";
        public const string WebLoadFailedText = "The page could not be loaded.";
        public const string WebLoadErrorLog = "The web page did not load: ";
        public const string WebRefusedUrl = "only http and https pages are shown, not ";
        public const string WebMessageLog = "Message from the web page: ";
        public const string WebScriptLog = "Web page script finished: ";
        public const string LogWebInsetTop = "Web view top inset (points): ";
        public const string LogWebRootHeight = "Web view root height (points): ";

        // Push registration: the ids registered with the push service are
        // built in; the environment variables replace them.
        public const string PushAppId = "kyvex-app";
        public const string PushSenderId = "kyvex-sender";
        public const string PushAppIdVariable = "KYVEX_APP_PUSH_APP_ID";
        public const string PushSenderIdVariable = "KYVEX_APP_PUSH_SENDER_ID";
        public const string VersionTagKey = "version";
        public const string PushTitle = "News";

        // Tutorial pages: a body's escaped line break (backslash n, as typed
        // in the scene) becomes a real one.
        public const string EscapedLineBreak = "\\n";
        public const string LineBreak = "\n";

        // The snap pager: its page label is "<prefix> <page>/<count>".
        public const string PageLabelSpace = " ";
        public const string PageLabelSeparator = "/";
        public const string LogLastPage = "The last page is reached.";

        // Scenes (the build's scene list names them) and analytics events.
        public const string SceneStart = "Start";
        public const string SceneContentList = "ContentList";
        public const string SceneHome = "Home";
        public const string SceneTutorial = "Tutorial";
        public const string SceneBundle = "BundleScene";
        public const string SceneWebPage = "WebPage";
        public const string SceneA = "TrackedPage";
        public const string SceneB = "VideoPage";
        public const string SceneExtra = "Extra";
        public const string EventContentList = "ContentList";
        public const string EventHome = "Home";
        public const string EventBundle = "Bundle";
        public const string LogGoing = "Going to scene ";
        public const string LogListLevel = "Back at the content list: popup hidden, bundle released.";

        // Bundles.
        public const string BundleManagerObjectName = "BundleManager";
        public const string BundleFetcherObjectName = "BundleFetcher";
        public const string LogBundleUnloaded = "Bundle unloaded.";
        public const string LogBundleSceneShown = "The bundle's scene is shown.";

        // Overlays: the child names under an overlay's root (below its first child).
        public const string PopupTitlePath = "Title";
        public const string PopupMessagePath = "Message";
        public const string DialogButtonsPath = "Buttons";
        public const string FirstButtonPath = "First";
        public const string SecondButtonPath = "Second";
        public const string CaptionPath = "Caption";
        public const string LogDialogCaption = "Dialog's first caption: ";
        public const string PopupTitle = "Kyvex";
        public const string InfoText = "Point the camera at a page of your publication to bring it to life.";
        public const string LogSize = "Height: ";
        public const string DebugButtonCaption = "Debug";

        // Tracked pages: the handler's log line, the audio behaviours' mode
        // texts and the loading popup, the media file's URL.
        public const string LogTrackablePrefix = "Trackable ";
        public const string LogTrackableFound = " found";
        public const string LogTrackableLost = " lost";
        public const string ModeFollowText = "Sound with the page";
        public const string ModeAlwaysText = "Sound always";
        public const string ModeFollowVideoText = "Sound with the video page";
        public const string MissingModeLabel = "the mode button's label is missing";
        public const string LogVideoNoMedia = "The open item has no movie to play.";
        public const string LogVideoNoPlayer = "The video player cannot be made.";
        public const string LogVideoLoadFailed = "The movie cannot be played: ";
        public const string LogVideoMediaType = " as media type ";
        public const string LogVideoNotReady = "The movie was not ready after {0} s: {1}";
        public const string LoadingTitle = "Loading";
        public const string LoadingMessage = "The sound of this page is loading...";
        public const string FileUrlPrefix = "file://";
        public const string LogClipLoaded = "Page sound ready: ";
        public const string LogClipFailed = "The page's sound cannot be played: ";
        public const string ClipNotReady = "its clip was not ready after {0} s: {1}";
        public const string ClipNotMade = "no clip could be made of ";
        public const string ClipRequestFailed = "{0}: {1}";
        public const string LogNoCurrentItem = "No content item is open.";
        public const string PageSoundFailedText = "The sound of this page cannot be played.";
        public const string PageHintText = "Point the camera at the printed page";
        public const string VideoHintText = "Point the camera at the printed page to play its video";
        public const string IndependentSoundText = "The sound plays without the page";
        public const string VideoFailedText = "The video of this page cannot be played.";

        // Data sets and the AR camera.
        public const string LogDataSetLoaded = "Data set loaded: ";
        public const string LogDataSetMissing = "No data set at ";
        public const string LogDataSetFailed = "The data set did not load: ";
        public const string LogDataSetsCleared = "Data sets cleared: ";
        public const string LogDataSetReleased = "Data set released as its page closed: ";
        public const string LogNoDataSet = "The open item has no data set.";
        public const string LogTargetMissing = "The data set holds no target named ";
        public const string NoDataSetText = "This content comes without its page's data, so the page cannot be recognised.";
        public const string DataSetFailedText =
            "This page's data cannot be read (it may be damaged). Delete the content in its list and download it again.";
        public const string TargetMissingText = "This page's data does not hold the page it is for, so it cannot be recognised.";
        public const string LogTouchDistance = "Touch distance: ";

        // Opening content: the type texts of the catalog's items, the
        // dialogs and popups of opening and downloading, and the log lines.
        public const string TypeTextSceneA = "page-audio";
        public const string TypeTextWebPage = "web";
        public const string TypeTextBundle = "bundle";
        public const string TypeTextSceneB = "page-video";
        public const string LoadingText = "Loading...";
        public const string NoNetworkText = "No connection. Connect to the internet to open this page.";
        public const string UpdateTitle = "Update";
        public const string UpdateText = "A newer version of this content is there. Download it again?";
        public const string CancelCaption = "Cancel";
        public const string UpdateCaption = "Update";
        public const string DownloadTitle = "Download";
        public const string DownloadText = "This content is not on your device yet. Download it now?";
        public const string DownloadCaption = "Download";
        public const string DownloadingText = "Downloading...";
        public const string ProgressPrefix = "Downloading: ";
        public const string ProgressSeparator = " / ";
        public const string DamagedDownloadText = "The downloaded content is damaged. Please try again later.";
        public const string UpdateFailedText = "The update could not be downloaded. The content on your device is unchanged.";
        public const string DiskFullText =
            "There is not enough space on this device for the download. Free some space, then try again.";
        public const string DeleteFailedText = "The content could not be deleted from this device.";
        public const string LogDeleteFailed = "The item's files could not be deleted: ";
        public const string StorageRefusedText =
            "The download cannot be saved: this device's storage does not let the app write its files.";
        public const string StagingFolderSuffix = ".download";
        public const string RetiredFolderSuffix = ".replaced";
        public const string LogItemReplaced = "The item's new files are in place: ";
        public const string LogLeftoverRemoved = "Removed what an interrupted download left: ";
        public const string LogLeftoverKept = "Could not remove what an interrupted download left: ";
        public const string LogItemFolderRestored = "The item's files, moved aside for an update that never ended, are back: ";
        public const string BundleFailedText = "The content could not be opened.";
        public const string LogOpenWebPage = "Opening the web page ";
        public const string LogOpenSceneA = "Opening the tracked page ";
        public const string LogOpenSceneB = "Opening the video page ";
        public const string LogOpenBundle = "Opening the bundle ";
        public const string LogOfferDownload = "Not on the device; offering the download: ";
        public const string LogAlreadyDownloading = "Being downloaded already; nothing more to open: ";
        public const string LogOfferUpdate = "The main file is not the catalog's; offering the update: ";
        public const string LogDamagedDownload = "The downloaded main file is not the catalog's: ";
        public const string LogNoChecksum = "No checksum, so the main file is not checked: item ";
        public const string LogNoDescriptionFile = "The data-set description is missing: ";
        public const string LogNoDataFile = "The data-set data is missing: ";
        public const string LogNoMainFile = "The main file is missing: ";
        public const string LogItemDownload = "Downloading the item from ";
        public const string LogBundleFailed = "The bundle did not load: ";
        public const string LogSceneMissing = "The item's scene cannot be loaded.";
        public const string NotABundle = "No asset bundle could be loaded from ";

        // Scanned codes: the scanner's log line, the handler's dialog and
        // popup, the camera preview.
        public const string LogScanPrefix = "DataMatrix read: ";
        public const string BackdropName = "Backdrop";  // the dialog's tap-taking backdrop
        public const string OtherEntryTitle = "Another publication";
        public const string OtherEntryText = "This code belongs to another publication. Switch to it?";
        public const string OtherEntryCancelCaption = "Stay";
        public const string OtherEntrySwitchCaption = "Switch";
        public const string NotFoundTitle = "Unknown code";
        public const string NotFoundText = "No content of this app has this code.";
        public const string LogOtherEntry = "The code belongs to the catalog entry ";
        public const string LogCodeNotFound = "No content item has the code ";
        public const string LogDiagnosticFalse = "Code handler: false";
        public const string LogDiagnosticTrue = "Code handler: true";
        public const string LogPreviewTexture = "Camera preview: {0} x {1}";

        // Worker threads.
        public const string ThreadRunnerObjectName = "ThreadRunner";
        public const string DispatcherObjectName = "MainThreadDispatcher";
        public const string LogActionFailed = "A queued action failed: ";
        public const string LogDelayedActionFailed = "A delayed action failed: ";
        public const string LogWorkerFailed = "A worker thread's action failed: ";

        // The JSON tree: its text forms' pieces (compact and indented forms
        // differ in the object opening and the key/value joiner), the boolean
        // texts, and its messages.
        public const string JsonNodePlaceholder = "JsonNode";
        public const string JsonTrue = "true";
        public const string JsonFalse = "false";
        public const string JsonArrayOpening = "[";
        public const string JsonArrayClosing = "]";
        public const string JsonObjectOpening = "{";
        public const string JsonIndentedObjectOpening = "{ ";
        public const string JsonObjectClosing = "}";
        public const string JsonSeparator = ",";
        public const string JsonLineBreak = "\n";
        public const string JsonIndentStep = "  ";
        public const string JsonQuote = "\"";
        public const string JsonCompactJoiner = "\":";
        public const string JsonIndentedJoiner = "\" : ";
        public const string JsonMemberJoiner = "\": ";
        public const string JsonTooManyClosing = "JSON: too many closing brackets";
        public const string JsonUnbalancedQuotes = "JSON: unbalanced quotation marks";
        public const string JsonEscapeAtEnd = "JSON: an escape at the end of the text";
        public const string JsonBadUnicodeEscape = "JSON: a \\u escape needs four hexadecimal digits";
        public const string JsonValueOutsideContainer = "JSON: a value outside any array or object";
        public const string JsonPendingUsed = "JSON: this missing member was already added";
        public const string JsonUnwritableKind = "JSON: cannot write a value of kind ";
        public const string JsonUnknownTag = "JSON: unknown binary tag ";
        public const string JsonTooDeep = "JSON: arrays and objects nested deeper than {0} levels, the most the app writes or reads";
        public const string JsonNoCompression = "JSON: compressed forms are not available";

        // The weather demo: the service's built-in settings, the request's
        // query, the reply's keys, the texts shown and the log lines.
        public const string WeatherReportUrl = "http://weather.kyvex.example/current";
        public const string WeatherReportUrlVariable = "KYVEX_APP_WEATHER_URL";
        public const string WeatherIconUrl = "http://weather.kyvex.example/icons/";
        public const string WeatherIconUrlVariable = "KYVEX_APP_WEATHER_ICONS";
        public const string WeatherKey = "kyvex-demo-key";
        public const string WeatherKeyVariable = "KYVEX_APP_WEATHER_KEY";
        public const string WeatherLatitudeQuery = "?lat=";
        public const string WeatherLongitudeQuery = "&lon=";
        public const string WeatherUnitsQuery = "&units=metric";
        public const string WeatherKeyQuery = "&appid=";
        public const string WeatherIconSuffix = ".png";
        public const string WeatherConditionsKey = "weather";
        public const string WeatherIdKey = "id";
        public const string WeatherMainKey = "main";
        public const string WeatherDescriptionKey = "description";
        public const string WeatherIconKey = "icon";
        public const string WeatherTemperatureKey = "temp";
        public const string WeatherNameKey = "name";
        public const string WeatherUnit = "\u00b0C";
        public const string WeatherBusy = "Loading";
        public const string WeatherFailed = "No weather report";
        public const string WeatherBadReply = "The weather reply has no condition icon";
        public const string WeatherNoVisual = "No visual for the weather icon ";
        public const string WeatherFetchRoutine = "FetchReport";
        public const string WeatherLabelName = "TemperatureLabel";
        public const string LogWeatherIcon = "Weather icon: ";
        public const string LogWeatherFetching = "Fetching the weather report";
        public const string LogWeatherReply = "The weather reply:";
        public const string LogWeatherFailed = "The weather report failed: ";
        public const string LogWeatherMarker = "Weather marker: ";
        public const string LogMapSize = "Map size: ";

        // The chart and data-explorer panels and the curve tracker.
        public const string ChartUnit = " %";
        public const string LogChartIndex = "Chart record: ";
        public const string LogTrackerTouch = "Touch near the curve: ";
        public const string ExplorerInitialKey = "Total";
        public const string ExplorerTitleSuffix = " share";
        public const string ExplorerNoEntry = "The record has no entry for ";
        public const string ExplorerNoRecords = "The data explorer has no records";

        // The strip scroll and memory housekeeping.
        public const string LogStripWidth = "Strip width: ";
        public const string LogGarbageCollected = "Collected the script garbage";

        // The demonstration scene's objects.
        public const string DemoStripName = "Strip";
        public const string DemoCurveName = "Curve";
        public const string DemoChartName = "Chart";
        public const string DemoBarName = "Bar";
        public const string DemoBarValueName = "Value";
        public const string DemoTouchLinesName = "TouchLines";
        public const string DemoTouchLineName = "TouchLine";
        public const string DemoWeatherName = "Weather";
        public const string DemoPlaceName = "Paris";
        public const string DemoHintName = "EmptyHint";
        public const string DemoHintTextName = "HintText";
        public const string DemoHintText = "Point the camera at the page";
        public const string DemoModelNameName = "ModelName";
        public const string DemoTransitionName = "Transition";
        public const string DemoBannerName = "Banner";
        public const string DemoBannerText = "Kyvex Gallery";
        public const string DemoModeBadgeName = "Badge";
        public const string DemoModeZeroName = "ModeZero";
        public const string DemoModeThreeName = "ModeThree";
        public const string GalleryTransitionTrigger = "Transition";
        public const string DemoPanelsButtonName = "PanelsButton";
        public const string DemoPanelsCaption = "Panels";
        public const string DemoBackButtonName = "BackButton";
        public const string DemoBackCaption = "\u2039 Gallery";
        public const string DemoDataSetFailed = "The page's data set did not load: ";

        // The navigation buttons and the navigation bar.
        public const string OpenedContentObjectName = "OpenedContent";
        public const string NoNavigator = "There is no scene navigator";
        public const string NavigationObjectName = "Navigation";
        public const string BackToHomeCaption = "\u2039 Home";
        public const string BackToListCaption = "\u2039 Back";
        public const string HomeCaption = "Home";
        public const string HelpCaption = "?";
        public const string LogHardwareBack = "The device's back key";

        // The scene behaviours: the day cycle's clock and click source.
        public const string ClockNumberFormat = "00";
        public const string ClockSeparator = ":";
        public const string DayClickObjectName = "Day cycle click";
        public const string MainTextureProperty = "_MainTex";

        // The model gallery, the tagged rotation follower and the mode indicator.
        public const string GalleryClickObjectName = "Gallery click";
        public const string GalleryTargetsObjectName = "GalleryTargets";
        public const string FollowedFirstTag = "Player";
        public const string FollowedSecondTag = "GameController";
        public const string ModeIntroState = "Intro";
        public const string ModeLoopState = "Loop";
        public const string QuitTitle = "Quit";
        public const string QuitMessage = "Leave the app?";
        public const string QuitStayCaption = "Stay";
        public const string QuitLeaveCaption = "Quit";
    }
}
