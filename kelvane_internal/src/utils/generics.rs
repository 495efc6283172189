//! The projection lifetime, the item's own type, and the visibility of generated items.

use crate::syntax::{
    is_keyword, is_punct, Generics, Ident, ParamKind, Punct, Spacing, Span, ToTokens, TokenStream,
    TokenTree, Visibility,
};

/// Lengthens `lifetime_name` with underscores until no lifetime declared in `generics`, nor any
/// lifetime in `field_types`, begins with it.
///
/// A `for<'pin>` inside a field type, also in a macro's tokens, would otherwise
/// shadow the projection lifetime in the generated types and impls that repeat
/// the field type. A field type can use only the item's lifetimes, `'static` and
/// those it declares, so counting every lifetime in it adds no other name.
pub(crate) fn determine_lifetime_name<'a>(
    lifetime_name: &mut String,
    generics: &Generics,
    field_types: impl IntoIterator<Item = &'a TokenStream>,
) {
    let mut found: Vec<String> = generics
        .params
        .iter()
        .filter(|param| param.kind == ParamKind::Lifetime)
        .map(|param| lifetime_text(&param.ident))
        .collect();
    for tokens in generics.runs() {
        collect_declared_lifetimes(tokens, &mut found);
    }
    for ty in field_types {
        collect_token_lifetimes(ty, &mut found);
    }
    while found
        .iter()
        .any(|declared| declared.starts_with(lifetime_name.as_str()))
    {
        lifetime_name.push('_');
    }
}

/// `'name` for the identifier of a lifetime; `'r#pin` declares `'pin`, so the raw prefix must
/// not hide a clash.
fn lifetime_text(ident: &Ident) -> String {
    let text = ident.to_string();
    format!("'{}", text.strip_prefix("r#").unwrap_or(&text))
}

/// Records the lifetimes that `tokens` declare: those of each `for<...>` binder, and every
/// lifetime in a macro's tokens, since a binder in them may end up in the type. (What the
/// macro's own definition declares stays unseen.)
fn collect_declared_lifetimes(tokens: &TokenStream, found: &mut Vec<String>) {
    let tokens: Vec<TokenTree> = tokens.clone().into_iter().collect();
    let mut index = 0;
    while index < tokens.len() {
        match &tokens[index] {
            TokenTree::Ident(_) if is_keyword(tokens.get(index), "for") && is_punct(tokens.get(index + 1), '<') => {
                let mut depth = 0_usize;
                index += 1;
                while let Some(token) = tokens.get(index) {
                    match token {
                        TokenTree::Punct(punct) if punct.as_char() == '<' => depth += 1,
                        TokenTree::Punct(punct) if punct.as_char() == '>' => {
                            depth -= 1;
                            if depth == 0 {
                                break;
                            }
                        }
                        TokenTree::Ident(ident) if is_punct(tokens.get(index - 1), '\'') => {
                            found.push(lifetime_text(ident));
                        }
                        _ => {}
                    }
                    index += 1;
                }
            }
            TokenTree::Ident(_) if is_punct(tokens.get(index + 1), '!') => {
                if let Some(TokenTree::Group(group)) = tokens.get(index + 2) {
                    collect_token_lifetimes(&group.stream(), found);
                    index += 2;
                }
            }
            TokenTree::Group(group) => collect_declared_lifetimes(&group.stream(), found),
            _ => {}
        }
        index += 1;
    }
}

/// Records every lifetime in `tokens`, groups included: an apostrophe joined to an identifier.
fn collect_token_lifetimes(tokens: &TokenStream, found: &mut Vec<String>) {
    let mut after_apostrophe = false;
    for token in tokens.clone() {
        match &token {
            TokenTree::Ident(ident) if after_apostrophe => found.push(lifetime_text(ident)),
            TokenTree::Group(group) => collect_token_lifetimes(&group.stream(), found),
            TokenTree::Ident(_) | TokenTree::Punct(_) | TokenTree::Literal(_) => {}
        }
        after_apostrophe = matches!(
            &token,
            TokenTree::Punct(punct) if punct.as_char() == '\'' && punct.spacing() == Spacing::Joint
        );
    }
}

/// The lifetime `name` (`'pin`) as tokens, at `Span::call_site()`.
pub(crate) fn lifetime(name: &str) -> TokenStream {
    let span = Span::call_site();
    [
        TokenTree::Punct(crate::syntax::punct('\'', Spacing::Joint, span)),
        TokenTree::Ident(Ident::new(&name[1..], span)),
    ]
    .into_iter()
    .collect()
}

/// The predicate `$orig_ident $ty_generics: $lifetime`.
pub(crate) fn outlives_predicate(
    orig_ident: &Ident,
    orig_generics: &Generics,
    lifetime: &TokenStream,
) -> TokenStream {
    let mut tokens = item_type(orig_ident, orig_generics);
    Punct::new(':', Spacing::Alone).to_tokens(&mut tokens);
    lifetime.to_tokens(&mut tokens);
    tokens
}

/// The item's own type: its identifier followed by its generic arguments, e.g. `Foo<'a, T, N>`.
pub(crate) fn item_type(ident: &Ident, generics: &Generics) -> TokenStream {
    let mut tokens = ident.to_token_stream();
    generics.ty_generics().to_tokens(&mut tokens);
    tokens
}

/// The visibility of generated projections: `pub(crate)` for `pub`, anything else unchanged.
pub(crate) fn determine_visibility(vis: &Visibility) -> TokenStream {
    let Some(span) = vis.plain_pub() else {
        return vis.to_token_stream();
    };
    quote_spanned!(span=> pub(crate))
}
