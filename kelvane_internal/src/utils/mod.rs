//! Helpers shared by the macros: `Self` rewriting, the runtime crate's path, lifetime and
//! visibility helpers, and the pieces of generated code every generator writes alike.

mod crate_path;
mod generics;
mod receiver;

pub(crate) use self::crate_path::CratePath;
pub(crate) use self::generics::{
    determine_lifetime_name, determine_visibility, item_type, lifetime, outlives_predicate,
    type_and_const_params,
};
#[cfg(test)]
pub(crate) use self::receiver::contains_ident;
pub(crate) use self::receiver::{receiver_ident, ReplaceReceiver};

use crate::syntax::{is_name, Ident, Punct, Spacing, Span, ToTokens, TokenStream, WhereClause};

/// Whether `a` and `b` are the same name, each written plain or raw.
pub(crate) fn same_name(a: &Ident, b: &Ident) -> bool {
    let b = b.to_string();
    is_name(a, b.strip_prefix("r#").unwrap_or(&b))
}

/// A local variable or parameter of generated code, named `name`.
///
/// It has the hygiene of a macro's own local: no identifier of the user's
/// resolves to it, and it shadows none, whatever the user's fields are called.
pub(crate) fn local(name: &str) -> Ident {
    Ident::new(name, Span::mixed_site())
}

/// `where_clause` written with `predicates` appended after its own; nothing when both are empty.
pub(crate) fn extend_where_clause(
    where_clause: Option<&WhereClause>,
    predicates: &[TokenStream],
) -> TokenStream {
    let own_empty = where_clause.is_none_or(|clause| clause.predicates.is_empty());
    if own_empty && predicates.is_empty() {
        return TokenStream::new();
    }
    let mut tokens = match where_clause {
        Some(clause) => clause.where_token().to_token_stream(),
        None => quote!(where),
    };
    if let Some(clause) = where_clause {
        clause.predicate_tokens().to_tokens(&mut tokens);
        if !clause.empty_or_trailing() && !predicates.is_empty() {
            Punct::new(',', Spacing::Alone).to_tokens(&mut tokens);
        }
    }
    for (index, predicate) in predicates.iter().enumerate() {
        if index > 0 {
            Punct::new(',', Spacing::Alone).to_tokens(&mut tokens);
        }
        predicate.to_tokens(&mut tokens);
    }
    tokens
}

#[cfg(test)]
mod tests {
    use crate::syntax::{Attribute, AttributeSlice, Cursor, Span, ToTokens, TokenStream};

    fn lex(source: &str) -> TokenStream {
        source
            .parse()
            .unwrap_or_else(|err| panic!("test tokens `{source}` do not lex: {err}"))
    }

    #[test]
    fn attribute_lookup() {
        let cases = [
            ("", "Ok(None)", None),
            (
                "#[doc = \"x\"] #[pin] #[inline]",
                "Ok(Some(1))",
                Some("#[pin]"),
            ),
            ("#[kelvane::pin] #[::pin] #[Pin]", "Ok(None)", None),
            // A raw name is the plain one.
            ("#[r#pin]", "Ok(Some(0))", Some("#[r#pin]")),
            (
                "#[r#pin] #[pin]",
                "duplicate #[pin] attribute",
                Some("#[r#pin]"),
            ),
            (
                "#[pin = 1]",
                "unexpected token in attribute",
                Some("#[pin = 1]"),
            ),
            (
                "#[pin(x)] #[pin]",
                "unexpected token in attribute",
                Some("#[pin(x)]"),
            ),
            (
                "#[pin] #[pin(x)]",
                "duplicate #[pin] attribute",
                Some("#[pin]"),
            ),
        ];
        for (source, position, found) in cases {
            let tokens: Vec<_> = lex(source).into_iter().collect();
            let attrs = Attribute::read_outer(&mut Cursor::new(&tokens, Span::call_site()));
            let actual = match attrs.position_exact("pin") {
                Ok(index) => format!("Ok({index:?})"),
                Err(err) => err.to_string(),
            };
            assert_eq!(actual, position, "position_exact in `{source}`");
            let found_attr = attrs
                .find("pin")
                .map(|attr| attr.to_token_stream().to_string());
            let expected = found.map(|attr| lex(attr).to_string());
            assert_eq!(found_attr, expected, "find in `{source}`");
        }
    }
}
