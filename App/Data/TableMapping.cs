using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;

namespace KyvexApp.Data
{
    // How a record class maps to a table: the table is named after the class,
    // each public read-write property is the column of its name, in
    // declaration order. Mappings are made once per class.
    public sealed class TableMapping
    {
        static readonly Dictionary<Type, TableMapping> s_Mappings = new Dictionary<Type, TableMapping>();

        public Type RecordType { get; private set; }
        public string TableName { get; private set; }
        public IList<PropertyInfo> Columns { get; private set; }

        readonly Dictionary<string, PropertyInfo> m_ByName;

        TableMapping(Type recordType)
        {
            RecordType = recordType;
            TableName = recordType.Name;
            Columns = recordType.GetProperties(BindingFlags.Public | BindingFlags.Instance)
                          .Where(p => p.CanRead && p.CanWrite && p.GetIndexParameters().Length == 0)
                          .OrderBy(p => p.MetadataToken)
                          .ToList();
            m_ByName = Columns.ToDictionary(p => p.Name, StringComparer.OrdinalIgnoreCase);
        }

        public static TableMapping Of(Type recordType)
        {
            lock (s_Mappings)
            {
                TableMapping mapping;
                if (!s_Mappings.TryGetValue(recordType, out mapping))
                    s_Mappings[recordType] = mapping = new TableMapping(recordType);
                return mapping;
            }
        }

        // The property of a result column, or null for a column the class lacks.
        public PropertyInfo ColumnNamed(string name)
        {
            PropertyInfo property;
            return m_ByName.TryGetValue(name, out property) ? property : null;
        }

        public bool HasColumn(MemberInfo member)
        {
            return member is PropertyInfo && member.DeclaringType.IsAssignableFrom(RecordType) &&
                   ColumnNamed(member.Name) != null;
        }

        public static string Quoted(string name)
        {
            return "\"" + name.Replace("\"", "\"\"") + "\"";
        }
    }
}
