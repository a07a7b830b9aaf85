namespace KyvexApp
{
    // Asks the web service for the current catalog version.
    public sealed class CatalogVersionService
    {
        static CatalogVersionService s_Instance;

        public static CatalogVersionService Instance
        {
            get { return s_Instance ?? (s_Instance = new CatalogVersionService()); }
        }

        CatalogVersionService() {}

        // The reply (or null) goes to the callback once, on the main thread.
        public void RequestCatalogVersion(JsonRpcClient.ReplyCallback callback)
        {
            JsonRpcClient.Post(AppConfig.ServiceUrl + AppTexts.CatalogVersionPath, AppTexts.CatalogVersionMethod,
                               callback);
        }
    }
}
