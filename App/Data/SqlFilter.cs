using System;
using System.Collections.Generic;
using System.Linq.Expressions;
using System.Reflection;
using System.Text;

namespace KyvexApp.Data
{
    // Turns a typed filter over a record (row => row.Code == code) into an SQL
    // condition: the row's properties become quoted column names, and every
    // value (captured variables, constants, method results that do not read
    // the row) becomes a "?" placeholder whose value is bound when the
    // statement runs. Values never become SQL text.
    //
    // Understood: ==, !=, <, <=, >, >= (== and != with null give IS [NOT]
    // NULL), &&, ||, !, conversions, string equality (== or Equals), and
    // string Contains (a column containing a value, exact and case-sensitive).
    // Anything else that reads the row raises NotSupportedException.
    static class SqlFilter
    {
        public static string Translate(LambdaExpression filter, TableMapping mapping, List<object> arguments)
        {
            var text = new StringBuilder();
            new Writer(filter.Parameters[0], mapping, arguments, text).Write(filter.Body);
            return text.ToString();
        }

        sealed class Writer
        {
            readonly ParameterExpression m_Row;
            readonly TableMapping m_Mapping;
            readonly List<object> m_Arguments;
            readonly StringBuilder m_Text;

            public Writer(ParameterExpression row, TableMapping mapping, List<object> arguments, StringBuilder text)
            {
                m_Row = row;
                m_Mapping = mapping;
                m_Arguments = arguments;
                m_Text = text;
            }

            public void Write(Expression expression)
            {
                if (!ReadsRow(expression))
                {
                    Bind(Evaluate(expression));
                    return;
                }
                switch (expression.NodeType)
                {
                    case ExpressionType.AndAlso: Binary((BinaryExpression)expression, " AND "); return;
                    case ExpressionType.OrElse: Binary((BinaryExpression)expression, " OR "); return;
                    case ExpressionType.Equal: Comparison((BinaryExpression)expression, " = ", " IS NULL"); return;
                    case ExpressionType.NotEqual:
                        Comparison((BinaryExpression)expression, " <> ", " IS NOT NULL");
                        return;
                    case ExpressionType.LessThan: Binary((BinaryExpression)expression, " < "); return;
                    case ExpressionType.LessThanOrEqual: Binary((BinaryExpression)expression, " <= "); return;
                    case ExpressionType.GreaterThan: Binary((BinaryExpression)expression, " > "); return;
                    case ExpressionType.GreaterThanOrEqual: Binary((BinaryExpression)expression, " >= "); return;
                    case ExpressionType.Not:
                        m_Text.Append("(NOT ");
                        Write(((UnaryExpression)expression).Operand);
                        m_Text.Append(")");
                        return;
                    case ExpressionType.Convert:
                    case ExpressionType.ConvertChecked:
                        Write(((UnaryExpression)expression).Operand);
                        return;
                    case ExpressionType.MemberAccess:
                        Column((MemberExpression)expression);
                        return;
                    case ExpressionType.Call:
                        Call((MethodCallExpression)expression);
                        return;
                }
                throw new NotSupportedException("a filter cannot use " + expression.NodeType + ": " + expression);
            }

            void Binary(BinaryExpression binary, string operation)
            {
                m_Text.Append("(");
                Write(binary.Left);
                m_Text.Append(operation);
                Write(binary.Right);
                m_Text.Append(")");
            }

            // A comparison with a null value tests for NULL, as C# means it.
            void Comparison(BinaryExpression binary, string operation, string withNull)
            {
                Expression other = IsNullValue(binary.Right) ? binary.Left
                                   : IsNullValue(binary.Left) ? binary.Right : null;
                if (other == null)
                {
                    Binary(binary, operation);
                    return;
                }
                m_Text.Append("(");
                Write(other);
                m_Text.Append(withNull).Append(")");
            }

            void Column(MemberExpression member)
            {
                if (Unconverted(member.Expression) != m_Row || !m_Mapping.HasColumn(member.Member))
                    throw new NotSupportedException("a filter can read only the record's columns: " + member);
                m_Text.Append(TableMapping.Quoted(member.Member.Name));
            }

            void Call(MethodCallExpression call)
            {
                MethodInfo method = call.Method;
                bool onText = method.DeclaringType == typeof(string);
                if (onText && method.Name == "Equals" && method.IsStatic && call.Arguments.Count == 2)
                {
                    Pair(call.Arguments[0], " = ", call.Arguments[1]);
                    return;
                }
                if (onText && method.Name == "Equals" && !method.IsStatic && call.Arguments.Count == 1)
                {
                    Pair(call.Object, " = ", call.Arguments[0]);
                    return;
                }
                if (onText && method.Name == "Contains" && call.Arguments.Count == 1)
                {
                    m_Text.Append("(instr(");
                    Write(call.Object);
                    m_Text.Append(", ");
                    Write(call.Arguments[0]);
                    m_Text.Append(") > 0)");
                    return;
                }
                throw new NotSupportedException("a filter cannot call " + method.DeclaringType.Name + "." +
                                                method.Name);
            }

            void Pair(Expression left, string operation, Expression right)
            {
                m_Text.Append("(");
                Write(left);
                m_Text.Append(operation);
                Write(right);
                m_Text.Append(")");
            }

            void Bind(object value)
            {
                m_Arguments.Add(value);
                m_Text.Append("?");
            }

            bool ReadsRow(Expression expression)
            {
                var finder = new RowFinder(m_Row);
                finder.Visit(expression);
                return finder.Found;
            }

            bool IsNullValue(Expression expression)
            {
                return !ReadsRow(expression) && Evaluate(expression) == null;
            }
        }

        static Expression Unconverted(Expression expression)
        {
            while (expression != null && (expression.NodeType == ExpressionType.Convert ||
                                          expression.NodeType == ExpressionType.ConvertChecked))
                expression = ((UnaryExpression)expression).Operand;
            return expression;
        }

        // The value of an expression that does not read the row: constants and
        // captured variables directly, anything else compiled and run.
        static object Evaluate(Expression expression)
        {
            var constant = expression as ConstantExpression;
            if (constant != null)
                return constant.Value;
            var member = expression as MemberExpression;
            if (member != null && (member.Expression == null || member.Expression is ConstantExpression))
            {
                object owner = member.Expression == null ? null : ((ConstantExpression)member.Expression).Value;
                var field = member.Member as FieldInfo;
                if (field != null)
                    return field.GetValue(owner);
                var property = member.Member as PropertyInfo;
                if (property != null)
                    return property.GetValue(owner, null);
            }
            return Expression.Lambda(expression).Compile().DynamicInvoke();
        }

        sealed class RowFinder : ExpressionVisitor
        {
            readonly ParameterExpression m_Row;
            public bool Found;

            public RowFinder(ParameterExpression row) { m_Row = row; }

            protected override Expression VisitParameter(ParameterExpression node)
            {
                Found |= node == m_Row;
                return node;
            }
        }
    }
}
