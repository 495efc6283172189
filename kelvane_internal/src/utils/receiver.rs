//! Rewriting of `Self` into the item's own type in field types and generics, on tokens: the
//! projection types take them, and there `Self` would name the projection.
//!
//! `Self` takes the form its position needs: the type itself where a type stands (`Foo<T>`)
//! and a qualified self before an associated item (`<Foo<T>>::Assoc`). In the expressions of
//! array lengths and const arguments it takes the turbofish form (`Foo::<T>`,
//! `Foo::<T> { .. }`), and a qualified self before an associated item (`<Foo<T>>::LEN`). The
//! tokens of a macro call take the turbofish form, which every position accepts. Macro tokens
//! and blocks that may declare a `Self` of their own are left as written: a function (a `fn`
//! that no parameter list follows) or a union, or tokens that hold `impl`, `trait`, `struct`
//! or `enum`.

use crate::syntax::{
    ident_eq, is_arrow_head, is_keyword_among, is_punct, starts_macro_call, starts_path_sep,
    Delimiter, Generics, Group, Spacing, Span, TokenStream, TokenTree,
};

/// Whether the identifier `name` occurs anywhere in `tokens`, groups included.
pub(crate) fn contains_ident(tokens: &TokenStream, name: &str) -> bool {
    trees_contain_ident(tokens.trees(), name)
}

fn trees_contain_ident(trees: &[TokenTree], name: &str) -> bool {
    for token in trees {
        let found = match token {
            TokenTree::Ident(ident) => ident_eq(ident, name),
            TokenTree::Group(group) => trees_contain_ident(group.trees(), name),
            TokenTree::Literal(_) | TokenTree::Punct(_) => false,
        };
        if found {
            return true;
        }
    }
    false
}

/// The keywords that start an item whose `Self` is its own.
const OWN_SELF_KEYWORDS: &[&str] = &["impl", "trait", "struct", "enum"];

/// Whether tokens may declare a `Self` of their own, groups included: a function (`fn name`,
/// `fn $name`; `fn(u8)` is a pointer type) or an item whose `Self` is its own, a union
/// (`union U`) among them.
fn declares_own_self(tokens: &[TokenTree]) -> bool {
    for (at, token) in tokens.iter().enumerate() {
        let declares = match token {
            TokenTree::Ident(ident) if ident_eq(ident, "fn") => !matches!(
                tokens.get(at + 1),
                Some(TokenTree::Group(group)) if group.delimiter() == Delimiter::Parenthesis
            ),
            // `union` is a name too, as in `a.union(&b)`.
            TokenTree::Ident(ident) if ident_eq(ident, "union") => {
                matches!(tokens.get(at + 1), Some(TokenTree::Ident(_)))
            }
            TokenTree::Ident(_) => is_keyword_among(Some(token), OWN_SELF_KEYWORDS),
            TokenTree::Group(group) => declares_own_self(group.trees()),
            TokenTree::Literal(_) | TokenTree::Punct(_) => false,
        };
        if declares {
            return true;
        }
    }
    false
}

/// The rewriter of `Self` into the self type, the item's own type such as `Foo<'a, T>`.
pub(crate) struct ReplaceReceiver<'a>(pub(crate) &'a [TokenTree]);

/// What the tokens being rewritten are.
#[derive(Clone, Copy, PartialEq, Eq)]
enum Context {
    Type,
    /// An array length or a const argument.
    Expr,
}

impl ReplaceReceiver<'_> {
    /// The tokens of the type `ty` with `Self` replaced; a type that names no `Self` is kept.
    pub(crate) fn replaced_type(&self, ty: &TokenStream) -> TokenStream {
        self.replaced(ty).unwrap_or_else(|| ty.clone())
    }

    /// A copy of `generics` with `Self` replaced, where clause included.
    pub(crate) fn replaced_generics(&self, generics: &Generics) -> Generics {
        generics.rewritten(&|tokens| self.replaced(tokens))
    }

    /// The tokens of the type `ty` with `Self` replaced; `None` for a type that names no `Self`.
    fn replaced(&self, ty: &TokenStream) -> Option<TokenStream> {
        let tokens = ty.trees();
        if !trees_contain_ident(tokens, "Self") {
            return None;
        }
        let mut out = Vec::with_capacity(tokens.len());
        self.run(tokens, Context::Type, &mut out);
        Some(TokenStream::from(out))
    }

    /// The self type with every top-level token at `span`.
    fn self_ty(&self, span: Span) -> Vec<TokenTree> {
        let mut out = Vec::with_capacity(self.0.len());
        for token in self.0 {
            out.push(respanned(token.clone(), span));
        }
        out
    }

    /// The self type in turbofish form at `span`: `Foo::<T>`.
    fn self_ty_turbofish(&self, span: Span) -> Vec<TokenTree> {
        let mut out = Vec::new();
        let mut depth = 0_usize;
        for (index, token) in self.0.iter().enumerate() {
            if let TokenTree::Punct(punct) = token {
                let previous = index.checked_sub(1).map(|previous| &self.0[previous]);
                match punct.as_char() {
                    '<' => {
                        if depth == 0 && matches!(previous, Some(TokenTree::Ident(_))) {
                            out.push(punct_at(':', Spacing::Joint, Span::call_site()));
                            out.push(punct_at(':', Spacing::Alone, Span::call_site()));
                        }
                        depth += 1;
                    }
                    '>' if !previous.is_some_and(is_arrow_head) => depth = depth.saturating_sub(1),
                    _ => {}
                }
            }
            out.push(respanned(token.clone(), span));
        }
        out
    }

    /// The self type as a qualified self at `span`: `<Foo<T>>`.
    fn self_ty_qualified(&self, span: Span) -> Vec<TokenTree> {
        let mut out = vec![punct_at('<', Spacing::Alone, span)];
        out.extend(self.self_ty(span));
        out.push(punct_at('>', Spacing::Alone, span));
        out
    }

    /// Rewrites `tokens` of `context`; after a `;`, an array's length, they are an expression.
    fn run(&self, tokens: &[TokenTree], mut context: Context, out: &mut Vec<TokenTree>) {
        let mut index = 0;
        while let Some(token) = tokens.get(index) {
            let rest = &tokens[index..];
            match token {
                TokenTree::Ident(_) if starts_macro_call(rest) => {
                    out.extend_from_slice(&rest[..2]);
                    out.push(self.macro_group(&rest[2]));
                    index += 3;
                    continue;
                }
                TokenTree::Ident(ident)
                    if ident_eq(ident, "Self") && !after_path_sep(tokens, index) =>
                {
                    match self.replacement(rest, context) {
                        Some(replacement) => out.extend(replacement),
                        None => out.push(token.clone()),
                    }
                }
                TokenTree::Group(group) => out.push(self.group(group, context)),
                TokenTree::Punct(punct) if punct.as_char() == ';' => {
                    out.push(token.clone());
                    context = Context::Expr;
                }
                _ => out.push(token.clone()),
            }
            index += 1;
        }
    }

    /// What the `Self` that `rest` starts with becomes in `context`; nothing for a `Self` with
    /// generic arguments, which names some other type.
    fn replacement(&self, rest: &[TokenTree], context: Context) -> Option<Vec<TokenTree>> {
        let span = rest[0].span();
        let path_follows = starts_path_sep(&rest[1..]);
        if (path_follows && is_punct(rest.get(3), '<'))
            || (context == Context::Type && is_punct(rest.get(1), '<'))
        {
            return None;
        }
        let names_struct = || {
            matches!(rest.get(path_end(rest)), Some(TokenTree::Group(group))
                if group.delimiter() == Delimiter::Brace)
        };
        Some(match context {
            Context::Type if path_follows => self.self_ty_qualified(span),
            Context::Type => self.self_ty(span),
            Context::Expr if path_follows && !names_struct() => self.self_ty_qualified(span),
            Context::Expr => self.self_ty_turbofish(span),
        })
    }

    /// The group `group` rewritten: a block is an expression, and one that may declare a
    /// `Self` of its own stays as written.
    fn group(&self, group: &Group, context: Context) -> TokenTree {
        let context = match group.delimiter() {
            Delimiter::Brace if declares_own_self(group.trees()) => {
                return TokenTree::Group(group.clone());
            }
            Delimiter::Brace => Context::Expr,
            Delimiter::Parenthesis | Delimiter::Bracket | Delimiter::None => context,
        };
        let inner = group.trees();
        let mut rewritten = Vec::with_capacity(inner.len());
        self.run(inner, context, &mut rewritten);
        let mut new = Group::new(group.delimiter(), TokenStream::from(rewritten));
        new.set_span(group.span());
        TokenTree::Group(new)
    }

    /// The group of a macro call with its tokens rewritten, unless they may declare a `Self`
    /// of their own.
    fn macro_group(&self, group: &TokenTree) -> TokenTree {
        match group {
            TokenTree::Group(group) if !declares_own_self(group.trees()) => {
                let mut new = Group::new(group.delimiter(), self.macro_tokens(group.trees()));
                new.set_span(group.span());
                TokenTree::Group(new)
            }
            other => other.clone(),
        }
    }

    /// The tokens of a macro call with each `Self` as the type in turbofish form, which stands
    /// as a type, an expression and a pattern alike (`Foo::<T>::V(x)`, where a qualified
    /// `<Foo<T>>::V(x)` is no pattern).
    fn macro_tokens(&self, tokens: &[TokenTree]) -> TokenStream {
        let mut out = Vec::new();
        for token in tokens {
            match token {
                TokenTree::Ident(ident) if ident_eq(ident, "Self") => {
                    out.extend(self.self_ty_turbofish(ident.span()));
                }
                TokenTree::Group(group) => {
                    let mut new = Group::new(group.delimiter(), self.macro_tokens(group.trees()));
                    new.set_span(group.span());
                    out.push(TokenTree::Group(new));
                }
                other => out.push(other.clone()),
            }
        }
        TokenStream::from(out)
    }
}

/// `token` at `span`; a group gets it on its delimiters only.
fn respanned(mut token: TokenTree, span: Span) -> TokenTree {
    token.set_span(span);
    token
}

fn punct_at(ch: char, spacing: Spacing, span: Span) -> TokenTree {
    TokenTree::Punct(crate::syntax::punct(ch, spacing, span))
}

/// Whether the token at `index` follows a `::`.
fn after_path_sep(tokens: &[TokenTree], index: usize) -> bool {
    index >= 2 && starts_path_sep(&tokens[index - 2..])
}

/// The number of tokens from the `<` that `tokens` start with to its `>`, both included.
fn angle_length(tokens: &[TokenTree]) -> usize {
    let mut depth = 0_usize;
    for at in 0..tokens.len() {
        if let TokenTree::Punct(punct) = &tokens[at] {
            match punct.as_char() {
                '<' => depth += 1,
                '>' if !at
                    .checked_sub(1)
                    .is_some_and(|previous| is_arrow_head(&tokens[previous])) =>
                {
                    depth = depth.saturating_sub(1);
                    if depth == 0 {
                        return at + 1;
                    }
                }
                _ => {}
            }
        }
    }
    tokens.len()
}

/// The number of tokens of the path that starts with `Self` at the start of `tokens`.
fn path_end(tokens: &[TokenTree]) -> usize {
    let mut at = 1;
    while starts_path_sep(&tokens[at..]) {
        at += 2;
        match tokens.get(at) {
            Some(TokenTree::Ident(_)) => at += 1,
            Some(TokenTree::Punct(punct)) if punct.as_char() == '<' => {
                at += angle_length(&tokens[at..]);
            }
            _ => break,
        }
    }
    at
}

#[cfg(test)]
mod tests {
    use super::ReplaceReceiver;
    use crate::syntax::{lex, spaced, Cursor, Generics, Span, TokenStream, TokenTree};

    fn trees(source: &str) -> Vec<TokenTree> {
        lex(source).into_iter().collect()
    }

    /// The generics of `source`, an item header such as `struct Foo<T> where T: Copy`.
    fn generics(source: &str) -> Generics {
        let tokens = trees(source);
        let mut cursor = Cursor::new(&tokens[2..], Span::call_site());
        let mut generics = Generics::read(&mut cursor);
        generics.read_where(&mut cursor);
        generics
    }

    /// `generics` written as declared, where clause included.
    fn written(generics: &Generics) -> TokenStream {
        let mut tokens: TokenStream = crate::syntax::ToTokens::to_token_stream(generics);
        tokens.extend([generics.where_tokens()]);
        tokens
    }

    #[test]
    fn generics_are_rewritten_where_clause_included() {
        let self_ty = trees("Foo<T>");
        let replace = ReplaceReceiver(&self_ty);
        let input =
            "struct Foo<T: PartialEq<Self>, const N: usize = { Self::N }> where Self: Sized,";
        let expected =
            "<T: PartialEq<Foo<T>>, const N: usize = { <Foo<T>>::N }> where Foo<T>: Sized,";
        let output = written(&replace.replaced_generics(&generics(input)));
        assert_eq!(spaced(output), spaced(lex(expected)));
    }

    #[test]
    fn self_takes_the_form_its_position_needs() {
        for (self_ty, input, expected) in [
            ("Foo<T>", "Option<Box<Self>>", "Option<Box<Foo<T>>>"),
            ("Foo<T>", "<Self as Tr>::X", "<Foo<T> as Tr>::X"),
            ("Foo<T>", "Self::Assoc", "<Foo<T>>::Assoc"),
            ("Foo<T>", "fn(Self) -> Self", "fn(Foo<T>) -> Foo<T>"),
            ("Foo<T>", "Pin<&mut Self>", "Pin<&mut Foo<T>>"),
            // Array lengths and const arguments are expressions.
            ("Foo<T>", "[u8; Self::LEN]", "[u8; <Foo<T>>::LEN]"),
            (
                "Foo<T>",
                "[Self; { Self::LEN + m!(Self) }]",
                "[Foo<T>; { <Foo<T>>::LEN + m!(Foo::<T>) }]",
            ),
            ("Foo<T>", "Bar<{ Self::N }>", "Bar<{ <Foo<T>>::N }>"),
            (
                "crate::m::Foo<'a, T>",
                "[u8; { Self { a: 1 }.a + Self::V { b: 2 }.b }]",
                "[u8; { crate::m::Foo::<'a, T> { a: 1 }.a + crate::m::Foo::<'a, T>::V { b: 2 }.b }]",
            ),
            ("Foo", "[u8; Self::N]", "[u8; <Foo>::N]"),
            // Macro tokens take the turbofish form.
            ("Foo<T>", "m!(Self)", "m!(Foo::<T>)"),
            ("Foo<T>", "m!(fn() -> Self)", "m!(fn() -> Foo::<T>)"),
            // A leading `::` or generic arguments on `Self` mean some other path.
            ("Foo<T>", "Self<U>::X", "Self<U>::X"),
            ("Foo<T>", "::Self::X", "::Self::X"),
            ("Foo<T>", "[u8; Self::<U>::N]", "[u8; Self::<U>::N]"),
        ] {
            let self_ty = trees(self_ty);
            let output = ReplaceReceiver(&self_ty).replaced_type(&lex(input));
            assert_eq!(spaced(output), spaced(lex(expected)), "rewriting `{input}`");
        }
    }

    #[test]
    fn tokens_that_may_declare_their_own_self_are_kept() {
        let self_ty = trees("Foo<T>");
        for input in [
            "m!(fn f() -> Self)",
            "m! { impl Bar { const K: Self = Self; } }",
            "m!(union U { a: Box<Self> })",
            "[u8; { struct S; impl S { const N: usize = Self::N; } S::N }]",
            "[u8; { fn f() -> Self { Self } 1 }]",
        ] {
            let output = ReplaceReceiver(&self_ty).replaced_type(&lex(input));
            assert_eq!(
                output.to_string(),
                lex(input).to_string(),
                "rewriting `{input}`"
            );
        }
    }
}
