using System;
using System.Collections;
using System.Collections.Generic;
using System.Linq;
using System.Linq.Expressions;
using System.Text;

namespace KyvexApp.Data
{
    // A query over one table, built from typed filters and orderings and run
    // when enumerated (each enumeration runs it again). Each step answers a
    // new query; the text it runs is CommandText with Arguments bound in order.
    public sealed class TableQuery<T> : IEnumerable<T> where T : new()
    {
        readonly SqliteConnection m_Connection;
        readonly TableMapping m_Mapping;
        readonly List<LambdaExpression> m_Filters;
        readonly List<KeyValuePair<LambdaExpression, bool>> m_Orderings;  // ascending?
        readonly int m_Limit;  // -1: none

        internal TableQuery(SqliteConnection connection)
            : this(connection, TableMapping.Of(typeof(T)), new List<LambdaExpression>(),
                   new List<KeyValuePair<LambdaExpression, bool>>(), -1)
        {
        }

        TableQuery(SqliteConnection connection, TableMapping mapping, List<LambdaExpression> filters,
                   List<KeyValuePair<LambdaExpression, bool>> orderings, int limit)
        {
            m_Connection = connection;
            m_Mapping = mapping;
            m_Filters = filters;
            m_Orderings = orderings;
            m_Limit = limit;
        }

        public TableQuery<T> Where(Expression<Func<T, bool>> filter)
        {
            return new TableQuery<T>(m_Connection, m_Mapping, new List<LambdaExpression>(m_Filters) { filter },
                                     m_Orderings, m_Limit);
        }

        public TableQuery<T> OrderBy<TKey>(Expression<Func<T, TKey>> column) { return Ordered(column, true); }
        public TableQuery<T> OrderByDescending<TKey>(Expression<Func<T, TKey>> column)
        {
            return Ordered(column, false);
        }

        public TableQuery<T> Take(int count)
        {
            return new TableQuery<T>(m_Connection, m_Mapping, m_Filters, m_Orderings,
                                     m_Limit < 0 ? count : Math.Min(m_Limit, count));
        }

        // The first row; InvalidOperationException when there is none.
        public T First()
        {
            List<T> rows = Take(1).ToList();
            if (rows.Count == 0)
                throw new InvalidOperationException("Sequence contains no elements");
            return rows[0];
        }

        public T FirstOrDefault()
        {
            List<T> rows = Take(1).ToList();
            return rows.Count == 0 ? default(T) : rows[0];
        }

        // The SQL the query runs ("?" for each value) and the values, in order.
        public string CommandText { get { return Build(new List<object>()); } }

        public IList<object> Arguments
        {
            get
            {
                var arguments = new List<object>();
                Build(arguments);
                return arguments;
            }
        }

        public IEnumerator<T> GetEnumerator()
        {
            var arguments = new List<object>();
            string sql = Build(arguments);
            return m_Connection.Query<T>(sql, arguments).GetEnumerator();
        }

        IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }

        TableQuery<T> Ordered(LambdaExpression column, bool ascending)
        {
            var orderings = new List<KeyValuePair<LambdaExpression, bool>>(m_Orderings)
            {
                new KeyValuePair<LambdaExpression, bool>(column, ascending)
            };
            return new TableQuery<T>(m_Connection, m_Mapping, m_Filters, orderings, m_Limit);
        }

        string Build(List<object> arguments)
        {
            var sql = new StringBuilder("SELECT * FROM ").Append(TableMapping.Quoted(m_Mapping.TableName));
            for (int i = 0; i < m_Filters.Count; i++)
            {
                sql.Append(i == 0 ? " WHERE " : " AND ");
                sql.Append(SqlFilter.Translate(m_Filters[i], m_Mapping, arguments));
            }
            for (int i = 0; i < m_Orderings.Count; i++)
            {
                sql.Append(i == 0 ? " ORDER BY " : ", ");
                sql.Append(SqlFilter.Translate(m_Orderings[i].Key, m_Mapping, arguments));
                sql.Append(m_Orderings[i].Value ? " ASC" : " DESC");
            }
            if (m_Limit >= 0)
            {
                sql.Append(" LIMIT ?");
                arguments.Add(m_Limit);
            }
            return sql.ToString();
        }
    }
}
