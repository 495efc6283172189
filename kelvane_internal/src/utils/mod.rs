//! Helpers shared by the macros: `Self` rewriting in field types, the runtime crate's path,
//! lifetime and visibility helpers, and the pieces of generated code every generator writes
//! alike.

mod crate_path;
mod generics;
mod receiver;

pub(crate) use self::crate_path::{CratePath, CratePathAt};
pub(crate) use self::generics::{
    determine_lifetime_name, determine_visibility, item_type, lifetime, outlives_predicate,
    param_named, params_of_kinds, type_and_const_params,
};
pub(crate) use self::receiver::{contains_ident, ReplaceReceiver};

use crate::syntax::{
    same_name, Punct, Spacing, Span, ToTokens, TokenStream, TokenTree, WhereClause,
};

/// Whether the paths `a` and `b`, identifiers and `::` only, are the same path, each name
/// written plain or raw.
pub(crate) fn same_path(a: &[TokenTree], b: &[TokenTree]) -> bool {
    if a.len() != b.len() {
        return false;
    }
    for (a, b) in a.iter().zip(b) {
        let same = match (a, b) {
            (TokenTree::Ident(a), TokenTree::Ident(b)) => same_name(a, b),
            (TokenTree::Punct(a), TokenTree::Punct(b)) => a.as_char() == b.as_char(),
            _ => false,
        };
        if !same {
            return false;
        }
    }
    true
}

/// The span of the first token of `tokens`, such as a type, or the call site for none.
pub(crate) fn first_span(tokens: &TokenStream) -> Span {
    match tokens.trees().first() {
        Some(token) => token.span(),
        None => Span::call_site(),
    }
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
