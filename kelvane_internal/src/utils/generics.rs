//! The projection lifetime, the item's own type, and the visibility of generated items.

use crate::syntax::{
    is_keyword, is_punct, same_name, Field, Generics, Ident, ParamKind, Punct, Spacing, Span,
    ToTokens, TokenStream, TokenTree, Visibility,
};

/// Lengthens `lifetime_name` with underscores until no lifetime declared in `generics`, nor any
/// lifetime in the types of `fields`, begins with it.
///
/// A `for<'pin>` inside a field type, also in a macro's tokens, would otherwise
/// shadow the projection lifetime in the generated types and impls that repeat
/// the field type. A field type can use only the item's lifetimes, `'static` and
/// those it declares, so counting every lifetime in it adds no other name.
pub(crate) fn determine_lifetime_name(
    lifetime_name: &mut String,
    generics: &Generics,
    fields: &[&Field],
) {
    let mut found = lifetime_params(generics);
    for param in &generics.params {
        collect_declared_lifetimes(param.bounds.trees(), &mut found);
        collect_declared_lifetimes(param.default.trees(), &mut found);
    }
    if let Some(clause) = &generics.where_clause {
        for (predicate, _) in &clause.predicates {
            collect_declared_lifetimes(predicate.trees(), &mut found);
        }
    }
    for field in fields {
        collect_token_lifetimes(field.ty.trees(), &mut found);
    }
    while begins_any(&found, lifetime_name) {
        lifetime_name.push('_');
    }
}

/// Whether one of the lifetime names `found` begins with `name`.
fn begins_any(found: &[String], name: &str) -> bool {
    for declared in found {
        if declared.starts_with(name) {
            return true;
        }
    }
    false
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
fn collect_declared_lifetimes(tokens: &[TokenTree], found: &mut Vec<String>) {
    let mut index = 0;
    while index < tokens.len() {
        match &tokens[index] {
            TokenTree::Ident(_)
                if is_keyword(tokens.get(index), "for") && is_punct(tokens.get(index + 1), '<') =>
            {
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
                        // A `macro_rules!` lifetime fragment, in a group without delimiters.
                        TokenTree::Group(group) => collect_token_lifetimes(group.trees(), found),
                        _ => {}
                    }
                    index += 1;
                }
            }
            TokenTree::Ident(_) if is_punct(tokens.get(index + 1), '!') => {
                if let Some(TokenTree::Group(group)) = tokens.get(index + 2) {
                    collect_token_lifetimes(group.trees(), found);
                    index += 2;
                }
            }
            TokenTree::Group(group) => collect_declared_lifetimes(group.trees(), found),
            _ => {}
        }
        index += 1;
    }
}

/// Records every lifetime in `tokens`, groups included: an apostrophe joined to an identifier.
fn collect_token_lifetimes(tokens: &[TokenTree], found: &mut Vec<String>) {
    let mut after_apostrophe = false;
    for token in tokens {
        match token {
            TokenTree::Ident(ident) if after_apostrophe => found.push(lifetime_text(ident)),
            TokenTree::Group(group) => collect_token_lifetimes(group.trees(), found),
            TokenTree::Ident(_) | TokenTree::Punct(_) | TokenTree::Literal(_) => {}
        }
        after_apostrophe = matches!(
            token,
            TokenTree::Punct(punct) if punct.as_char() == '\'' && punct.spacing() == Spacing::Joint
        );
    }
}

/// The lifetime parameters of `generics`, each as `'name`.
fn lifetime_params(generics: &Generics) -> Vec<String> {
    let mut lifetimes = Vec::new();
    for param in &generics.params {
        if param.kind == ParamKind::Lifetime {
            lifetimes.push(lifetime_text(&param.ident));
        }
    }
    lifetimes
}

/// The lifetime `name` (`'pin`) as tokens, at `Span::call_site()`.
pub(crate) fn lifetime(name: &str) -> TokenStream {
    let span = Span::call_site();
    TokenStream::from(vec![
        TokenTree::Punct(crate::syntax::punct('\'', Spacing::Joint, span)),
        TokenTree::Ident(Ident::new(&name[1..], span)),
    ])
}

/// The predicate `$self_ty: $lifetime`, `self_ty` being the item's own type.
pub(crate) fn outlives_predicate(self_ty: &[TokenTree], lifetime: &TokenStream) -> TokenStream {
    let mut tokens = TokenStream::from(self_ty);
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

/// The names of the type and const parameters of `generics`.
///
/// Inside the generated impls a path that starts with one of them names the
/// parameter; and where the item's type arguments are written out (`Foo<N>`),
/// a module of a const parameter's name would be taken for the argument.
pub(crate) fn type_and_const_params(generics: &Generics) -> Vec<&Ident> {
    params_of_kinds(generics, &[ParamKind::Type, ParamKind::Const])
}

/// The parameter among `params` that is the name `name`, each written plain or raw.
pub(crate) fn param_named<'a>(params: &[&'a Ident], name: &Ident) -> Option<&'a Ident> {
    params.iter().copied().find(|param| same_name(param, name))
}

/// The names of the parameters in `generics` of the given kinds.
pub(crate) fn params_of_kinds<'a>(generics: &'a Generics, kinds: &[ParamKind]) -> Vec<&'a Ident> {
    let mut names = Vec::new();
    for param in &generics.params {
        if kinds.contains(&param.kind) {
            names.push(&param.ident);
        }
    }
    names
}

/// The visibility of generated projections: `pub(crate)` for `pub`, anything else unchanged.
pub(crate) fn determine_visibility(vis: &Visibility) -> TokenStream {
    let Some(span) = vis.plain_pub() else {
        return vis.to_token_stream();
    };
    quote_spanned!(span=> pub(crate))
}

#[cfg(test)]
mod tests {
    use super::{determine_lifetime_name, determine_visibility, lifetime, outlives_predicate};
    use crate::syntax::{
        lex, spaced, Cursor, Delimiter, Group, Item, Span, ToTokens, TokenStream, TokenTree,
        Visibility,
    };

    /// The struct `source`, read as the derive reads it.
    fn item(source: &str) -> Item {
        read_item(source, lex(source))
    }

    fn read_item(source: &str, tokens: TokenStream) -> Item {
        let tokens: Vec<TokenTree> = tokens.into_iter().collect();
        Item::read(&tokens).unwrap_or_else(|| panic!("`{source}` is not a struct"))
    }

    /// `tokens` with each lifetime in a group without delimiters, as a `macro_rules!` lifetime
    /// fragment arrives.
    fn lifetime_fragments(tokens: TokenStream) -> TokenStream {
        let mut output: Vec<TokenTree> = Vec::new();
        let mut trees = tokens.into_iter();
        while let Some(tree) = trees.next() {
            match tree {
                TokenTree::Punct(apostrophe) if apostrophe.as_char() == '\'' => {
                    let name = trees.next().expect("test tokens: a lifetime has a name");
                    let lifetime = [TokenTree::Punct(apostrophe), name].into_iter().collect();
                    output.push(Group::new(Delimiter::None, lifetime).into());
                }
                TokenTree::Group(group) => {
                    let stream = lifetime_fragments(group.stream());
                    output.push(Group::new(group.delimiter(), stream).into());
                }
                tree => output.push(tree),
            }
        }
        output.into_iter().collect()
    }

    #[test]
    fn lifetime_name_avoids_every_declared_prefix() {
        let cases = [
            ("struct S;", "'pin"),
            ("struct S<'a, T>;", "'pin"),
            ("struct S<'pin, T>;", "'pin_"),
            ("struct S<'pin, 'pin_>;", "'pin__"),
            ("struct S<'pinned>;", "'pin_"),
            ("struct S<'pin_x>;", "'pin__"),
            ("struct S<'r#pin>;", "'pin_"),
            ("struct S<F> where for<'pin> F: Fn(&'pin u8);", "'pin_"),
            ("struct S<F: for<'pin> Fn(&'pin u8)>;", "'pin_"),
            (
                "struct S<F> where F: Into<for<'pin> fn(&'pin u8)>;",
                "'pin_",
            ),
            ("struct S<T: 'static>;", "'pin"),
            (
                "struct S<'a: 'pin, T: 'pin_x> where &'pinned T: Copy;",
                "'pin",
            ),
            ("struct S(for<'pin> fn(&'pin u8));", "'pin_"),
            (
                "struct S { f: Box<dyn for<'pin_> Fn(&'pin_ u8)> }",
                "'pin__",
            ),
            ("struct S<'a>(&'a u8, &'static u8);", "'pin"),
            ("struct S(m!(for<'pin> fn(&'pin u8)));", "'pin_"),
            ("struct S { f: Vec<m![{ 'pin_x }]> }", "'pin__"),
        ];
        // The same, whether the lifetimes are written out or arrive as fragments.
        for (source, expected) in cases {
            for fragments in [false, true] {
                let tokens = lex(source);
                let tokens = if fragments {
                    lifetime_fragments(tokens)
                } else {
                    tokens
                };
                let item = read_item(source, tokens);
                let mut name = String::from("'pin");
                determine_lifetime_name(&mut name, &item.generics, &item.fields());
                assert_eq!(
                    name, expected,
                    "lifetime name for `{source}`, fragments: {fragments}"
                );
            }
        }
    }

    #[test]
    fn lifetime_goes_first_and_the_item_type_outlives_it() {
        for (source, generics, predicate) in [
            ("struct Foo;", "<'pin>", "Foo: 'pin"),
            ("struct Foo<'a, T>;", "<'pin, 'a, T>", "Foo<'a, T>: 'pin"),
            (
                "struct Foo<#[cfg(x)] T: Clone = u8, const N: usize = 3,> where T: Copy;",
                "<'pin, #[cfg(x)] T: Clone = u8, const N: usize = 3,> where T: Copy",
                "Foo<T, N,>: 'pin",
            ),
            (
                "struct Foo<'a, 'b: 'a, T: ?Sized + 'b, const N: usize>;",
                "<'pin, 'a, 'b: 'a, T: ?Sized + 'b, const N: usize>",
                "Foo<'a, 'b, T, N>: 'pin",
            ),
            (
                "struct Foo where u8: Copy;",
                "<'pin> where u8: Copy",
                "Foo: 'pin",
            ),
        ] {
            let Item {
                ident,
                generics: orig,
                ..
            } = item(source);
            let mut projected = orig.clone();
            let lifetime = lifetime("'pin");
            projected.insert_lifetime(&lifetime);
            let self_ty: Vec<TokenTree> = super::item_type(&ident, &orig).into_iter().collect();
            let bound = outlives_predicate(&self_ty, &lifetime);
            let mut written = projected.to_token_stream();
            written.extend([projected.where_tokens()]);
            assert_eq!(
                spaced(written),
                spaced(lex(generics)),
                "generics for `{source}`"
            );
            assert_eq!(
                spaced(bound),
                spaced(lex(predicate)),
                "predicate for `{source}`"
            );
        }
    }

    #[test]
    fn only_plain_pub_is_narrowed() {
        for (visibility, expected) in [
            ("pub", "pub(crate)"),
            ("pub(crate)", "pub(crate)"),
            ("pub(self)", "pub(self)"),
            ("pub(super)", "pub(super)"),
            ("pub(in crate::m)", "pub(in crate::m)"),
            ("", ""),
        ] {
            let tokens: Vec<TokenTree> = lex(visibility).into_iter().collect();
            let vis = Visibility::read(&mut Cursor::new(&tokens, Span::call_site()));
            assert_eq!(
                determine_visibility(&vis).to_string(),
                lex(expected).to_string(),
                "visibility for `{visibility}`",
            );
        }
    }
}
