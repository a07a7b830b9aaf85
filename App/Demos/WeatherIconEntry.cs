using System;
using System.Collections.Generic;
using KyvexEngine;

namespace KyvexApp
{
    // A scene's visual for a weather icon code (day and night codes share
    // their first two characters).
    [Serializable]
    public class WeatherIconEntry
    {
        public string Icon;
        public GameObject Prefab;

        // The first entry whose code starts like the icon (ordinal); raises
        // when none does.
        public static WeatherIconEntry Match(IList<WeatherIconEntry> entries, string icon)
        {
            foreach (WeatherIconEntry entry in entries)
            {
                if (entry.Icon != null && entry.Icon.Length >= 2 && string.CompareOrdinal(entry.Icon, 0, icon, 0, 2) == 0)
                    return entry;
            }
            throw new InvalidOperationException(AppTexts.WeatherNoVisual + icon);
        }
    }
}
